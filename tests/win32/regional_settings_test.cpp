// The decimal separator read from the user's regional settings: its first character, unless
// the number grammar cannot use it; then "." as for one that cannot be read.
#include "forms/win32/regional_settings.h"
#include "gui_support.h"
#include "rtl/decimal_separator.h"

namespace gui {
namespace {

TEST(RegionalSettings, ASeparatorThatCollidesWithTheNumberGrammarIsReadAsTheStop) {
    // The user's setting and the run time's separator are put back however the test ends.
    const rtl::ScopedDecimalSeparator kept(rtl::decimal_separator());
    struct Restore {
        wchar_t saved[8] = {};
        Restore() { GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved, 8); }
        ~Restore() { SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved); }
    } restore;
    ASSERT_NE(restore.saved[0], L'\0');
    const struct {
        const wchar_t* setting;
        char16_t read;
    } cases[] = {
        {L"5", u'.'},      {L"0", u'.'},      {L"+", u'.'},           {L"-", u'.'},
        {L"E", u'.'},      {L"e", u'.'},      {L" ", u'.'},           {L"\t", u'.'},
        {L"\xD83D", u'.'}, {L"\xDE00", u'.'}, {L"\U0001F600", u'.'},  {L",", u','},
        {L";", u';'},      {L"::", u':'},     {L"\x066B", u'\x066B'},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, c.setting));
        forms::win32::read_regional_settings();
        EXPECT_EQ(rtl::decimal_separator(), c.read)
            << "setting of code " << unsigned{static_cast<char16_t>(c.setting[0])};
    }
}

} // namespace
} // namespace gui
