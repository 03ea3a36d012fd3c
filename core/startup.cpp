// Start-up: settings from the environment and the command line, the first
// buffer and window, the first file, and the first picture of the screen.
#include "core/startup.h"

#include "console/console.h"
#include "console/platform.h"
#include "console/process.h"
#include "console/unicode.h"
#include "core/cmdargs.h"
#include "core/input.h"
#include "core/version.h"
#include "display/cursor.h"
#include "display/driver.h"
#include "display/errornotes.h"
#include "display/hold.h"
#include "display/message.h"
#include "display/resize.h"
#include "display/screen.h"
#include "display/windows.h"
#include "ex/ex.h"
#include "files/leftovers.h"
#include "files/textfile.h"
#include "normal/normal.h"
#include "params/defaults.h"
#include "params/params.h"
#include "patterns/search.h"
#include "patterns/tags.h"
#include "text/marks.h"
#include "text/model.h"

// Brings the editor up and then runs its main loop. editor_main calls editor_start, which readies
// the console and the driver and calls startup; that makes the first buffer and window, applies
// the environment before the command line, and shows a file, a tag's place or the new buffer.
// message_state is rewritten between these steps to choose what gets reported, and ends with its
// low 16 bits set. After that, keys and timeouts go to dispatch_event.
unsigned message_state = 0;

namespace {

constexpr size_t ENV_SIZE = 256;
constexpr size_t PATH_SIZE = 260;
constexpr size_t LONG_PATH_SIZE = 32768;

[[noreturn]] void no_memory() {
    ConsoleExit();
    platform_write_error(u"Can't allocate buffer memory.\n");
    editor_exit(2);
}

void shell_from_environment() {
    char16_t value[PATH_SIZE];
    for (const char16_t *const *name = platform_shell_variables; *name; name++) {
        if (platform_getenv(*name, value, ENV_SIZE)) {
            param_store(P_SHELL, value);
            return;
        }
    }
}

// The program may live deeper than the old limit of 260 characters allows:
// its path is taken whole, up to the longest the system gives.  The help
// beside the program is the build tree's (or a copy put there on purpose);
// an installed program has none there and keeps the installed file, which
// "No help file" then names when it is missing too.
void helpfile_from_program_path() {
    static char16_t path[LONG_PATH_SIZE + 8];
    if (platform_program_path(path, LONG_PATH_SIZE) == 0) return;
    help_file_name(path);
    if (platform_helpfile_installed() && !file_exists(path)) return;
    param_store(P_HELPFILE, path);
}

void name_environment_word(const char16_t *word) { error_place(u"QOMINIT \"%s\"", word); }

void settings_from_environment(Window *w) {
    char16_t value[PATH_SIZE];
    if (!platform_getenv(u"QOMINIT", value, ENV_SIZE)) return;
    param_set_string(w, value, true, name_environment_word);
    redraw_all();
}

void load_first_file(Window *w, const StartArgs &args) {
    if (args.line == -1 && !args.pattern) message_state = MS_UPDATE | MS_FILEINFO;
    ex_next(w, args.file_count, args.files, false);
    if (args.pattern) {
        message_state = MS_UPDATE | MS_FILEINFO | MS_PATTERN_ERRORS | MS_NO_MATCH;
        search_command(w, args.pattern, u'/');
    } else if (args.line >= 0) {
        message_state = MS_UPDATE | MS_FILEINFO;
        goto_line(args.line == 0 ? -1 : args.line);
    }
}

void start_with_tag(Window *w, const char16_t *tag) {
    message_state = MS_UPDATE | MS_FILEINFO | MS_PATTERN_ERRORS | MS_NO_MATCH;
    if (!tag_lookup(w, tag, false, false)) {
        platform_sleep(2000);
        show_file_info(w);
    }
}

} // namespace

Window *startup(ScreenDriver *driver, int argc, char16_t **argv) {
    ctrl_handler_remove();
    UnicodeInit();
    reset_editor_state();
    Buffer *b = new_buffer();
    if (!b) no_memory();
    current_buffer = b;
    Window *w = new_screen_window(driver);
    if (!w) no_memory();
    current_window = w;
    attach_buffer(w, b);
    gs_clear(&w->message);
    shell_from_environment();
    helpfile_from_program_path();

    // The settings' errors wait for the screen: before it is drawn there is
    // nowhere to read them, and the first file's information would cover them.
    ErrorNotes settings_errors;
    hold_errors(&settings_errors);
    settings_from_environment(w);
    StartArgs args;
    bool args_read = read_command_line(w, argc, argv, &args);
    bool settings_failed = stop_holding_errors(&settings_errors);
    if (!args_read) {
        free_error_notes(&settings_errors);
        usage();
    }

    // What a crash of an earlier run left under names of the editor's own,
    // before this run makes any of its own.
    remove_leftovers(args.files, args.file_count);

    w->top = b->first;
    w->bottom = line_next(b->first);
    set_cursor(w, b->first, 0);
    w->cursor_row = w->cursor_col = 0;
    clear_screen(w);
    if (args.file_count > 0) {
        load_first_file(w, args);
    } else if (args.tag) {
        start_with_tag(w, args.tag);
    } else {
        message_state = MS_UPDATE | MS_FILEINFO;
        show_file_info(w);
    }
    // The argument list may have opened more windows and made the last one
    // current: the cursor waits there.
    Window *cw = current_window;
    set_context_mark(cw);

    message_state = MS_UPDATE;
    keep_cursor_visible(cw);
    redraw_all();
    compute_cursor(cw);
    if (settings_failed) show_error(cw, u"%s", gs_text(&settings_errors.first));
    free_error_notes(&settings_errors);
    place_cursor(cw);
    message_state = MS_ALL;
    ctrl_handler_install();
    return w;
}

namespace {

void write_usage() {
    static const char16_t *const lines[] = {
        u"Usage: qom { options } [ file ... ]\n",
        u"\t\t qom { options } -t tag\n",
        u"\t\t qom { options } +[num] file\n",
        u"\t\t qom { options } +/pat\tfile\n",
        u"\nOptions are:\n",
        u"\t\t -s [no]boolean-parameter\n",
        u"\t\t -s parameter=value\n",
    };
    for (const char16_t *line : lines) ConsolePuts(line, CONSOLE_OUTPUT);
}

// Asked for, the usage text also names the options that only ask.
void write_help() {
    static const char16_t *const lines[] = {
        u"\t\t --          the arguments after it are file names\n",
        u"\t\t --help      this text\n",
        u"\t\t --version   the version\n",
    };
    write_usage();
    for (const char16_t *line : lines) ConsolePuts(line, CONSOLE_OUTPUT);
}

} // namespace

void usage() {
    ConsoleExit();
    write_usage();
    ConsoleFlush();
    editor_exit(1);
}

void answer_info_request(int argc, char16_t **argv) {
    InfoRequest asked = info_request(argc, argv);
    if (asked == INFO_NONE) return;
    ConsoleExit();
    if (asked == INFO_HELP) {
        write_help();
    } else {
        ConsolePuts(VERSION_BANNER, CONSOLE_OUTPUT);
        ConsolePuts(u"\n", CONSOLE_OUTPUT);
    }
    ConsoleFlush();
    editor_exit(0);
}

Window *editor_start(int argc, char16_t **argv) {
    ConsoleInit();
    // The Windows console writes nothing before it is set up; on POSIX the
    // entry point has answered these already, terminal or not.
    answer_info_request(argc, argv);
    console_driver.insert_text = nullptr;
    console_driver.rows = console_rows;
    console_driver.columns = console_columns;
    console_driver.window = startup(&console_driver, argc, argv);
    return console_driver.window;
}

void editor_main(int argc, char16_t **argv) {
    editor_start(argc, argv);
    int32_t timeout = 0;
    for (;;) {
        // The wait for a key never begins with the screen held back.
        if (screen_held() && !ConsoleKeyWaiting()) release_screen();
        int32_t key = ConsoleGetKey(timeout);
        if (key == CONSOLE_RESIZED) {
            screen_resized();
            continue;
        }
        InputEvent event = key == -1 ? InputEvent{EVENT_TIMEOUT, 0} : InputEvent{EVENT_KEY, key};
        timeout = dispatch_event(event);
    }
}
