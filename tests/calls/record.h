// The few system calls through which a write reaches the disk, seen from
// the test: the test binary is linked with -Wl,--wrap for each of them, and
// while a record is kept every call is noted with the file it went to, and
// may be made to fail.
#pragma once

#include <string>
#include <vector>

struct RecordedCall {
    std::string call; // "write", "fsync", "close", "rename", "link", "unlink"
    std::string path; // the file's full name (for a rename or link, the new one)
};

// Starts a record, forgetting the last one.
void record_start();
// Stops it; what was noted stays for the test to read.
void record_stop();
const std::vector<RecordedCall> &recorded_calls();
// While recording, calls of that kind to the file of that full name fail
// with the error, without being made.
void record_failing(const std::string &call, const std::string &path, int error);
