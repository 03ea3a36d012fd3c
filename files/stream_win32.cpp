#include "files/stream_win32.h"

#include <fcntl.h>
#include <io.h>

#include "files/fileerror.h"

FILE *stream_over(HANDLE h, bool reading) {
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), (reading ? _O_RDWR : _O_WRONLY) | _O_BINARY);
    FILE *stream = fd >= 0 ? _fdopen(fd, reading ? "w+b" : "wb") : nullptr;
    if (stream) return stream;
    file_error_note();
    if (fd >= 0)
        _close(fd);
    else
        CloseHandle(h);
    return nullptr;
}
