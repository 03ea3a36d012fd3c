// A filter runs between two temporary files: the editor writes the first,
// the command reads it and writes the second, the editor reads that back.
// Both hold the buffer's text: each is made for its owner alone under a
// name nothing else holds and is reached only through the stream that made
// it, so a file or link planted at a name can neither block the filter nor
// catch the text.
#include <cstdio>

#include "console/process.h"
#include "console/process_platform.h"
#include "files/format.h"
#include "files/textfile.h"
#include "text/model.h"

namespace {

const char16_t FILTER_BASE[] = u"dax_out";
// The names of the running filter's files, once made.
char16_t **running[2] = {nullptr, nullptr};

FILE *create_temporary(char16_t **name) {
    FILE *stream = temp_create(FILTER_BASE, TEMP_HOME, name);
    return stream ? stream : temp_create(FILTER_BASE, TEMP_FALLBACK, name);
}

// Output that begins with FF FE is read as unicode by the text layer.
bool read_output(FILE *stream, FilterReader reader, void *context) {
    TextFile *file = text_attach_reading(stream, CODE_MULTIBYTE);
    if (!file) return false;
    bool ok = reader(file, context) >= 0;
    return text_close(file) == 0 && ok;
}

bool filter_through(const char16_t *command, char16_t **input_name, char16_t **output_name, FilterWriter writer,
                    FilterReader reader, void *context) {
    FILE *stream = create_temporary(input_name);
    TextFile *input = stream ? text_attach(stream, CODE_MULTIBYTE) : nullptr;
    if (!input) return false;
    bool ok = writer(input, context) >= 0 && text_flush(input);
    // The input exists now, so the output gets the next free suffix.
    FILE *output = ok ? create_temporary(output_name) : nullptr;
    ok = output && spawn_filter(command, input->stream, output);
    if (text_close(input) != 0) ok = false;
    if (!output) return false;
    if (!ok) {
        std::fclose(output);
        return false;
    }
    return read_output(output, reader, context);
}

void remove_temporary(char16_t *name) {
    if (!name) return;
    file_delete(name);
    free_mem(name);
}

} // namespace

void filter_remove_temporaries() {
    for (char16_t **name : running)
        if (name && *name) file_delete(*name);
}

bool run_filter(const char16_t *command, FilterWriter writer, FilterReader reader, void *context) {
    char16_t *input = nullptr, *output = nullptr;
    running[0] = &input;
    running[1] = &output;
    bool ok = filter_through(command, &input, &output, writer, reader, context);
    running[0] = running[1] = nullptr;
    remove_temporary(input);
    remove_temporary(output);
    return ok;
}
