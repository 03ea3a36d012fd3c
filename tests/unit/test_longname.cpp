// The form of a file name for the Windows file calls: as typed while short,
// the long "\\?\" form of its full name once past the old limit.
#include <gtest/gtest.h>

#include <string>

#include "files/longname.h"

namespace {

std::string utf8(const std::u16string &s) { return std::string(s.begin(), s.end()); }

const std::u16string DEEP(300, u'd'); // one folder past the limit by itself

TEST(LongName, ShortAbsoluteAndLongFormsGoAsTyped) {
    struct {
        std::u16string name;
        bool as_given;
    } cases[] = {
        {u"C:\\notes\\a.txt", true},
        {u"c:/notes/a.txt", true},
        {u"\\\\?\\C:\\" + DEEP, true},
        {u"\\\\.\\pipe\\p", true},
        {u"a.txt", false},          // relative: its full form may be long
        {u"C:a.txt", false},        // relative to the drive's folder
        {u"\\notes\\a.txt", false}, // relative to the drive
        {u"\\\\server\\share\\a", false},
        {u"C:\\" + DEEP, false},
        {u"C:\\" + std::u16string(244, u'x'), true},  // 247 characters
        {u"C:\\" + std::u16string(245, u'x'), false}, // 248: a folder this long would not fit
    };
    for (const auto &c : cases) EXPECT_EQ(name_goes_as_given(c.name), c.as_given) << utf8(c.name);
}

TEST(LongName, OnlyALongFullNameChangesForm) {
    struct {
        std::u16string given, full, form;
    } cases[] = {
        {u"a.txt", u"C:\\notes\\a.txt", u"a.txt"},
        {u"sub/../a.txt", u"C:\\notes\\a.txt", u"sub/../a.txt"},
        {u"a.txt", u"C:\\" + DEEP + u"\\a.txt", u"\\\\?\\C:\\" + DEEP + u"\\a.txt"},
        {u"C:/" + DEEP + u"/./a", u"C:\\" + DEEP + u"\\a", u"\\\\?\\C:\\" + DEEP + u"\\a"},
        {u"\\\\srv\\share\\" + DEEP, u"\\\\srv\\share\\" + DEEP, u"\\\\?\\UNC\\srv\\share\\" + DEEP},
        {u"nul", u"\\\\.\\nul", u"nul"},
        {u"x", u"\\\\?\\C:\\" + DEEP, u"x"}, // the system gave its long form: nothing to add
    };
    for (const auto &c : cases) EXPECT_EQ(utf8(long_name_form(c.given, c.full)), utf8(c.form)) << utf8(c.given);
}

} // namespace
