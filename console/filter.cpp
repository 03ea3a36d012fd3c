// A filter runs between two temporary files: the editor writes the first,
// the command reads it and writes the second, the editor reads that back.
#include "console/process.h"
#include "console/process_platform.h"
#include "files/format.h"
#include "files/private.h"
#include "files/textfile.h"
#include "text/model.h"

namespace {

const char16_t FILTER_BASE[] = u"dax_out";

bool write_input(const char16_t *name, FilterWriter writer, void *context) {
    // The input holds the buffer's text: no one else may read it.
    if (!file_prepare_private(name)) return false;
    TextFile *file = text_open(name, u"w", CODE_MULTIBYTE);
    if (!file) return false;
    if (writer(file, context) < 0) {
        text_close(file);
        return false;
    }
    return text_close(file) == 0;
}

// Output that begins with FF FE is read as unicode by the text layer.
bool read_output(const char16_t *name, FilterReader reader, void *context) {
    TextFile *file = text_open(name, u"r", CODE_MULTIBYTE);
    if (!file) return false;
    bool ok = reader(file, context) >= 0;
    return text_close(file) == 0 && ok;
}

bool filter_through(const char16_t *command, char16_t **input, char16_t **output, FilterWriter writer,
                    FilterReader reader, void *context) {
    *input = temp_name(FILTER_BASE);
    if (!*input || !write_input(*input, writer, context)) return false;
    // The input exists now, so the output gets the next free suffix.
    *output = temp_name(FILTER_BASE);
    if (!*output || !spawn_filter(command, *input, *output)) return false;
    return read_output(*output, reader, context);
}

void remove_temporary(char16_t *name) {
    if (!name) return;
    file_delete(name);
    free_mem(name);
}

} // namespace

bool run_filter(const char16_t *command, FilterWriter writer, FilterReader reader, void *context) {
    char16_t *input = nullptr, *output = nullptr;
    bool ok = filter_through(command, &input, &output, writer, reader, context);
    remove_temporary(input);
    remove_temporary(output);
    return ok;
}
