// The component model: edit box writes, button clicks, the error box and the title.
#include <stdexcept>

#include "U_principal.h"
#include "forms/form.h"
#include "rtl/errors.h"
#include "support.h"

namespace {

// The rule compares the last UTF-16 code with the stop's own, 0x2E, and is no test for
// punctuation. "-" is 0x2D and stays as it is, "/" is 0x2F and gets a stop; likewise "!" (0x21)
// goes without one while "?" (0x3F) gets one. An empty message has no last code and stays empty.
TEST(ErrorBox, AddsAStopAfterACodeAboveTheStop) {
    const struct {
        const char16_t* message;
        const char16_t* shown;
    } cases[] = {
        {u"Floating point overflow", u"Floating point overflow."},
        {u"Não é possível!", u"Não é possível!"},
        {u"ends.", u"ends."},
        {u"(x)", u"(x)"},
        {u"blank ", u"blank "},
        {u"dash-", u"dash-"},
        {u"slash/", u"slash/."},
        {u"9", u"9."},
        {u"colon:", u"colon:."},
        {u"why?", u"why?."},
        {u"ã", u"ã."},
        {u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(forms::error_box_text(c.message), c.shown);
    }
}

// The name runs from the last separator of either kind to the first dot after it, so the dot in
// the folder "x.y" cuts nothing and "Tool.new.exe" gives "Tool". The first letter keeps its case
// and the rest go to lower case: "SAMPLE" becomes "Sample", but "qUANTORA" becomes "quantora".
TEST(Application, TitleComesFromTheProgramFileName) {
    EXPECT_EQ(forms::title_from_module_path(u"C:\\Apps\\SAMPLE.EXE"), u"Sample");
    EXPECT_EQ(forms::title_from_module_path(u"C:\\x.y\\Tool.new.exe"), u"Tool");
    EXPECT_EQ(forms::title_from_module_path(u"Z:\\build\\Quantora.exe"), u"Quantora");
    EXPECT_EQ(forms::title_from_module_path(u"qUANTORA"), u"quantora");
    EXPECT_EQ(forms::title_from_module_path(u"/usr/local/bin/quantora"), u"quantora");
    EXPECT_EQ(forms::title_from_module_path(u"/opt/x.y/QUANTORA.bin"), u"Quantora");
    EXPECT_EQ(forms::title_from_module_path(u"C:/Apps\\sub/Tool.exe"), u"Tool");
}

class CountingPeer : public forms::EditPeer {
  public:
    const std::u16string& text() const override { return value; }
    void set_text(const std::u16string& text) override {
        value = text;
        ++writes;
    }
    void append_text(std::u16string_view tail) override {
        value += tail;
        ++writes;
    }
    void replace(forms::Selection run, std::u16string_view with) override {
        value.replace(run.start, run.length, with);
        replaced = run;
        ++writes;
    }
    forms::Selection selection() const override { return selected; }
    void select(forms::Selection selection) override { selected = selection; }
    std::u16string value;
    forms::Selection selected;
    forms::Selection replaced;
    int writes = 0;
};

// Backspace and the comma reach the native box as the change alone, never as a whole text
// to write again; a Backspace on an empty display writes nothing.
TEST(Edit, EditsReachThePeerAsTheChangedRunAlone) {
    script::HeadlessCalculator calculator;
    TQuantora& form = calculator.form();
    CountingPeer peer;
    form.edtvalor->attach_peer(&peer);
    calculator.keys(u"123\b");
    EXPECT_EQ(peer.value, u"12");
    EXPECT_EQ(peer.replaced, (forms::Selection{2, 1}));
    const int writes = peer.writes;
    calculator.keys(u",\b\b\b");
    EXPECT_EQ(peer.value, u"");
    EXPECT_EQ(peer.writes, writes + 4);
    calculator.keys(u"\b");
    EXPECT_EQ(peer.writes, writes + 4);
    form.edtvalor->attach_peer(nullptr);
}

TEST(Edit, WritingTheSameTextChangesNothing) {
    script::HeadlessCalculator calculator;
    TQuantora& form = calculator.form();
    CountingPeer peer;
    // Attaching hands the edit's present text, "0", to the peer. The count is taken after that, so
    // the checks below do not depend on how many writes attaching needs.
    form.edtvalor->attach_peer(&peer);
    EXPECT_EQ(peer.value, u"0");
    const int after_attach = peer.writes;
    form.edtvalor->set_text(u"0");
    EXPECT_EQ(peer.writes, after_attach);
    form.edtvalor->set_text(u"12");
    EXPECT_EQ(peer.writes, after_attach + 1);
    form.edtvalor->append_text(u"");
    EXPECT_EQ(peer.writes, after_attach + 1);
    form.edtvalor->append_text(u"3");
    EXPECT_EQ(peer.value, u"123");
    // The user's own edits in the native box are what the calculator reads.
    peer.value = u"7";
    // The handler takes the key by reference, so it needs a variable and not a literal.
    char16_t key = u'+';
    form.FormKeyPress(&form, key);
    EXPECT_EQ(form.estado_numero(), 7);
    // Detaching brings the peer's text back into the edit, or the user's "7" would be lost. It
    // also comes before peer, declared after the calculator, is destroyed.
    form.edtvalor->attach_peer(nullptr);
    EXPECT_EQ(form.edtvalor->text(), u"7");
}

TEST(Edit, ThePeerHoldsTheSelectionWhileAttached) {
    script::HeadlessCalculator calculator;
    forms::Edit& edit = *calculator.form().edtvalor;
    edit.set_text(u"123");
    CountingPeer peer;
    edit.attach_peer(&peer);
    // A selection is a start and a length. Five characters from position 1 run past the end of
    // "123", so the length is cut to 2.
    edit.select(1, 5);
    EXPECT_EQ(peer.selected, (forms::Selection{1, 2}));
    // The user's own selection in the native box is what the operations act on, cut back
    // to the text.
    peer.selected = {0, 1};
    calculator.clipboard().set_text(u"9");
    // The paste replaces the selected "1" with "9" and leaves an empty selection just behind it,
    // at 1.
    edit.paste();
    EXPECT_EQ(peer.value, u"923");
    EXPECT_EQ(peer.selected, (forms::Selection{1, 0}));
    // The peer may report more than the text holds: from 2 in "923" just one character is left, so
    // 40 reads as 1 and the cut takes the "3" alone.
    peer.selected = {2, 40};
    EXPECT_EQ(edit.selection(), (forms::Selection{2, 1}));
    edit.cut();
    EXPECT_EQ(peer.value, u"92");
    EXPECT_EQ(calculator.clipboard().content, u"3");
    peer.selected = {0, 1};
    edit.attach_peer(nullptr);
    EXPECT_EQ(edit.selection(), (forms::Selection{0, 1}));
}

TEST(Form, LayoutBindsEveryControlInCreationOrder) {
    script::HeadlessCalculator calculator;
    TQuantora& form = calculator.form();
    EXPECT_EQ(form.application().main_form(), &form);
    const char16_t* const order[] = {u"Sbt1",        u"Sbt2",           u"Sbt3",  u"Sbtsomar",
                                     u"Sbtigual",    u"Sbt4",           u"Sbt5",  u"Sbt6",
                                     u"Sbtsubtrair", u"Sbtbackspace",   u"Sbt7",  u"Sbt8",
                                     u"Sbt9",        u"Sbtmultiplicar", u"Sbtce", u"Sbt0",
                                     u"Sbtvirgula",  u"Sbtdividir",     u"Sbtc",  u"edtvalor"};
    // Stops the test on a wrong count, since the loop below indexes the controls by the expected
    // order.
    ASSERT_EQ(form.controls().size(), std::size(order));
    for (std::size_t i = 0; i < std::size(order); ++i) {
        EXPECT_EQ(form.controls()[i]->name(), order[i]);
    }
    // The form's named members and its list must lead to the same objects, which the list holds
    // through smart pointers.
    EXPECT_EQ(form.edtvalor, form.controls()[19].get());
    EXPECT_EQ(form.Sbtc, form.controls()[18].get());
    EXPECT_EQ(form.Sbt0->bounds().width, 77);
    EXPECT_EQ(form.Sbtbackspace->caption, u"<--");
    EXPECT_FALSE(form.edtvalor->tab_stop);
}

TEST(Form, EventEntryPointsShowFailuresInTheErrorBox) {
    script::HeadlessCalculator calculator;
    TQuantora& form = calculator.form();
    forms::Object* sender = nullptr;
    // The sender is stored before the throw, so it can be checked although the handler fails.
    form.Sbt5->OnClick = [&](forms::Object* s) {
        sender = s;
        throw rtl::ConvertError(u"q");
    };
    // Click() lets the failure through; the event entry point catches it.
    EXPECT_THROW(form.Sbt5->Click(), rtl::ConvertError);
    EXPECT_EQ(sender, form.Sbt5);
    form.click_event(*form.Sbt5);
    form.OnKeyPress = [](forms::Object*, char16_t&) { throw std::runtime_error("boom"); };
    // A key whose handler throws comes back as 0, not as the "1" that was passed in.
    EXPECT_EQ(form.key_press_event(u'1'), 0);
    // Two boxes for three failures: the bare Click() above showed none. The second text also gains
    // its stop by the error box's rule, although it comes from a standard exception.
    ASSERT_EQ(calculator.boxes().size(), 2u);
    EXPECT_EQ(calculator.boxes()[0].text, u"'q' is not a valid floating point value.");
    EXPECT_EQ(calculator.boxes()[1].text, u"boom.");
}

} // namespace
