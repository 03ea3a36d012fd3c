// A fresh editor over the in-memory console for each fuzz input, started
// as the program starts, in the sandbox.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Window;

// Files put in the sandbox before the editor starts: name, bytes.
using FuzzFiles = std::vector<std::pair<std::string, std::string>>;

// Ends the editor of the last input, clears the sandbox, writes the files
// and starts the editor on a console of rows x columns with the arguments,
// with a heap of a gigabyte or so for the whole process (a larger block is
// refused).  False when the editor ended while it started.
bool session_start(int rows, int columns, const FuzzFiles &files, const std::vector<std::string> &args);
// From the next start on, an input that has run this many seconds is
// stopped: every look the editor takes for an interrupt finds one, so the
// command at work stops as at Ctrl-C, and the calls below that type answer
// false, so the rest of the input is not typed.  No input can then outrun
// the fuzzer's time-out, and one that does is a fault.  A negative time,
// the default, lets an input run.
void session_stop_after(double seconds);
// What the key and ex targets allow an input: well inside the time-out
// scripts/fuzz.sh gives the fuzzer, with room for the command at work to
// stop and the editor to be put away.
constexpr double STOP_AFTER_SECONDS = 1;
// An ex command line (UTF-8) run as ":" runs it; false when it ended the
// editor or the input's time is up.
bool session_ex(const std::string &command);
// Each key given to the dispatcher as typed; false when one ended the
// editor or the input's time is up.
bool session_keys(const std::vector<int32_t> &keys);
// Gives up whatever is half typed (an operator waiting, a count, insert
// mode, a command line), finishing what that sets off, as a user's Escapes
// would.  An input ends with it, so that the work it leaves is its own.
bool session_settle();
// The console changes size and the editor is told; false as for keys.
bool session_resize(int rows, int columns);
// The bytes of a file in the sandbox; false when it is not there.
bool session_file(const std::string &name, std::string *bytes);
// The current window's message, as UTF-8.
std::string session_message();

// Bytes as UTF-16 the way the editor reads UTF-8: a byte that is no part of
// a character becomes its escape (a lone surrogate).
std::u16string session_text(const uint8_t *data, size_t size);

// The input read as a stream of choices.
struct FuzzInput {
    const uint8_t *data;
    size_t size;
    size_t pos;
};
bool input_done(const FuzzInput *in);
unsigned input_byte(FuzzInput *in);
unsigned input_pick(FuzzInput *in, unsigned choices);
// The bytes up to the next terminator (not included) or the end.
std::string input_until(FuzzInput *in, uint8_t terminator);
