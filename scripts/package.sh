#!/usr/bin/env bash
# Builds the Debian package of qom: a Release build in build-package/,
# installed under /usr into build-package/debian/qom/, then packed with the
# control file and the scripts that offer qom as "editor" and "vi".
#   scripts/package.sh     writes build-package/qom_<version>_<arch>.deb
# The packages it needs are installed by scripts/deps.sh package.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --check package
umask 022

build=build-package
root=$build/debian/qom
# Below the distribution's own vi and editor (vim 30, nvi 20, vim.tiny 15):
# installed beside them, qom is chosen only by the user, or where there is
# no other.
priority=10

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQOM_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" --target qom >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
[ -n "$version" ] || { echo "no project version in $build/CMakeCache.txt" >&2; exit 1; }

rm -rf "$root"
DESTDIR="$PWD/$root" cmake --install "$build" --strip >/dev/null
gzip -9n "$root/usr/share/man/man1/qom.1"

# dpkg-shlibdeps reads the libraries the program needs from the program in
# its package's folder, as a source package would have it.
printf 'Source: qom\n\nPackage: qom\nArchitecture: any\n' >"$build/debian/control"
depends=$(cd "$build" && dpkg-shlibdeps -O ./debian/qom/usr/bin/qom | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "dpkg-shlibdeps found no libraries for qom" >&2; exit 1; }

mkdir -p "$root/DEBIAN"
cat >"$root/DEBIAN/control" <<CONTROL
Package: qom
Version: $version
Architecture: $arch
Maintainer: qom maintainers <maintainers@qom.invalid>
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $depends
Section: editors
Priority: optional
Description: modal screen editor in the vi tradition
 qom edits text with the commands of vi and ex: in normal mode every key is
 a command, a count, an operator or a motion; ex commands, searches and
 filters are typed on the command line. It edits byte files, UTF-16 files
 and files in any code page, several at once in windows stacked on the
 screen, and keeps preserve copies of changed buffers.
CONTROL

cat >"$root/DEBIAN/postinst" <<SCRIPT
#!/bin/sh
set -e
if [ "\$1" = configure ]; then
    update-alternatives --install /usr/bin/editor editor /usr/bin/qom $priority \\
        --slave /usr/share/man/man1/editor.1.gz editor.1.gz /usr/share/man/man1/qom.1.gz
    update-alternatives --install /usr/bin/vi vi /usr/bin/qom $priority \\
        --slave /usr/share/man/man1/vi.1.gz vi.1.gz /usr/share/man/man1/qom.1.gz
fi
SCRIPT
cat >"$root/DEBIAN/prerm" <<'SCRIPT'
#!/bin/sh
set -e
if [ "$1" != upgrade ]; then
    update-alternatives --remove editor /usr/bin/qom
    update-alternatives --remove vi /usr/bin/qom
fi
SCRIPT
chmod 0755 "$root/DEBIAN/postinst" "$root/DEBIAN/prerm"

package="$build/qom_${version}_${arch}.deb"
dpkg-deb --root-owner-group --build "$root" "$package" >/dev/null
echo "$package"
