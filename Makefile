# make run ARGS="notes.txt"   build qom and start it with those arguments
# make build                  build qom (in $(BUILD), default build/)
# make install                build qom and install it under PREFIX (default
#                             /usr/local), staged under DESTDIR when given
# make package                build the Debian package (build-package/)
# make test                   build and run every test
# make bench                  build and run the benchmarks
# make windows                cross-build the Windows programs
# make clean                  remove every build folder
# Only run and test install missing packages (through scripts/deps.sh); the
# other targets name what is missing.
BUILD ?= build
ARGS ?=
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: run build install package test windows bench clean

run:
	@BUILD=$(BUILD) scripts/run.sh $(ARGS)

build:
	@scripts/deps.sh --check run
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) --target qom

# The prefix is where the program will look for its help file, so it is
# given when the build is configured; DESTDIR only stages the files.
install:
	@scripts/deps.sh --check run
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX="$(PREFIX)" >/dev/null
	@cmake --build $(BUILD) --target qom
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD)

package:
	@scripts/package.sh

test:
	@scripts/test.sh

windows:
	@scripts/build-windows.sh

bench:
	@scripts/deps.sh --check bench
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) --target bench

clean:
	rm -rf $(BUILD) build build-asan build-fuzz build-win32-i686 build-win32-x64 build-package
