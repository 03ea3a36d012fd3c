// The buffer's own form: what it was read in, what the user chose for it,
// and the defaults for a buffer that has neither.
#include "files/form.h"

#include "files/format.h"
#include "params/params.h"
#include "text/model.h"

namespace {

bool valid_format(int32_t format) { return format >= 0 && format < FORMAT_COUNT; }
bool valid_codetype(int32_t codetype) { return codetype >= CODE_MULTIBYTE && codetype <= CODE_BINARY; }
bool known(const Buffer *buffer) { return buffer && (buffer->form_flags & FORM_KNOWN); }

// A form of its own, so that a choice made for it stays with it.
void make_known(Buffer *buffer) {
    if (known(buffer)) return;
    FileForm form = default_form();
    buffer_take_form(buffer, form);
}

} // namespace

FileForm default_form() { return {param_value(P_FORMAT), param_value(P_CODETYPE), 0, 0, 0, 0}; }

int32_t reading_format() {
    int32_t format = param_value(P_FORMAT);
    if (!valid_format(format)) return FORMAT_DOS;
    bool chosen = (params[P_FORMAT].flags & PARAM_CHANGED) != 0;
    return text_formats[format].fallback || chosen ? format : FORMAT_DOS;
}

int32_t buffer_format(const Buffer *buffer) { return known(buffer) ? buffer->form_format : param_value(P_FORMAT); }

int32_t buffer_codetype(const Buffer *buffer) {
    return known(buffer) ? buffer->form_codetype : param_value(P_CODETYPE);
}

bool buffer_big_endian(const Buffer *buffer) {
    return known(buffer) && (buffer->form_flags & FORM_BIG_ENDIAN) && buffer->form_codetype == CODE_UNICODE;
}

bool buffer_open_end(const Buffer *buffer) {
    return known(buffer) && (buffer->form_flags & FORM_NO_LAST_END) && buffer->form_codetype == CODE_BINARY;
}

const char16_t *buffer_format_name(const Buffer *buffer) {
    int32_t format = buffer_format(buffer);
    return valid_format(format) ? format_names[format] : u"INTERNAL ERROR";
}

const char16_t *buffer_codetype_name(const Buffer *buffer) {
    int32_t codetype = buffer_codetype(buffer);
    return valid_codetype(codetype) ? codetype_names[codetype] : u"INTERNAL ERROR";
}

void select_buffer_form(const Buffer *buffer) {
    format_select(buffer_format(buffer));
    codetype_select(buffer_codetype(buffer));
}

void buffer_take_form(Buffer *buffer, const FileForm &form) {
    buffer->form_flags = FORM_KNOWN | form.flags;
    buffer->form_format = form.format;
    buffer->form_codetype = form.codetype;
    buffer->form_lost_nuls = form.lost_nuls;
    buffer->form_lone_cr = form.lone_cr;
    buffer->form_lone_lf = form.lone_lf;
}

void buffer_set_format(Buffer *buffer, int32_t format) {
    if (!valid_format(format)) return;
    make_known(buffer);
    buffer->form_format = format;
}

// The byte order belongs to UTF-16 as it was read: a buffer turned into
// unicode from another code type is written in the usual order.
void buffer_set_codetype(Buffer *buffer, int32_t codetype) {
    if (!valid_codetype(codetype)) return;
    make_known(buffer);
    if (codetype != buffer->form_codetype) buffer->form_flags &= ~FORM_BIG_ENDIAN;
    buffer->form_codetype = codetype;
}
