// The component model: edit box writes, button clicks, the error box, the title, and a box
// blocking every form.
#include <stdexcept>

#include "U_principal.h"
#include "forms/form.h"
#include "forms/form_view.h"
#include "rtl/errors.h"
#include "rtl/text.h"
#include "support.h"

namespace {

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

TEST(Application, TitleComesFromTheProgramFileName) {
    // A system's lower case beyond A to Z, as a shell may hand it in: here only for "\u00c9".
    const auto lower = [](std::u16string& title, std::size_t from) {
        for (std::size_t i = from; i < title.size(); ++i) {
            if (title[i] == u'\u00c9' || (title[i] >= u'A' && title[i] <= u'Z')) {
                title[i] = static_cast<char16_t>(title[i] + 0x20);
            }
        }
    };
    const forms::TitleCase plain{};
    const forms::TitleCase capital{true, nullptr};
    const forms::TitleCase system{false, lower};
    const struct {
        std::u16string_view path;
        forms::TitleCase letters;
        std::u16string_view title;
    } cases[] = {
        {u"C:\\Apps\\SAMPLE.EXE", plain, u"Sample"},
        {u"C:\\x.y\\Tool.new.exe", plain, u"Tool"},
        {u"Z:\\build\\Quantora.exe", plain, u"Quantora"},
        {u"qUANTORA", plain, u"quantora"},
        {u"/usr/local/bin/quantora", plain, u"quantora"},
        {u"/opt/x.y/QUANTORA.bin", plain, u"Quantora"},
        {u"C:/Apps\\sub/Tool.exe", plain, u"Tool"},
        {u"C:\\\u00c9COLE\u00c9.EXE", plain, u"\u00c9cole\u00c9"},
        {u"/usr/bin/quantora", capital, u"Quantora"},
        {u"/opt/qUANTORA", capital, u"Quantora"},
        {u"/opt/1calc", capital, u"1calc"},
        {u"/opt/\u00e9lan", capital, u"\u00e9lan"},
        {u"/opt/.hidden", capital, u""},
        {u"C:\\\u00c9COLE\u00c9.EXE", system, u"\u00c9cole\u00e9"},
        {u"C:\\dir\\qUANTORA.exe", system, u"quantora"},
        {u"C:\\dir\\.hidden.exe", system, u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(forms::title_from_module_path(c.path, c.letters), c.title)
            << rtl::to_utf8(c.path);
    }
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
// A box blocks every form's view from the outermost box's opening to its closing, also a view
// that joins while it is up; a view that has left hears no more.
TEST(Application, ABoxBlocksEveryFormsViewUntilTheOutermostCloses) {
    script::RecordingDialogs dialogs;
    forms::MemoryClipboard clipboard;
    forms::Application app{u"T", dialogs, clipboard};
    forms::FormView first{app.CreateForm<TQuantora>()};
    forms::FormView second{app.CreateForm<TQuantora>()};
    int changes = 0;
    first.on_blocking_change = [&] { ++changes; };
    app.join(first);
    app.join(second);
    const auto blocked = [&] {
        EXPECT_EQ(first.input_blocked(), second.input_blocked());
        return first.input_blocked();
    };

    app.box_closed(); // a stray close before any box blocks nothing later
    app.box_opened();
    EXPECT_TRUE(blocked());
    app.box_opened(); // a box from within the box
    app.box_closed();
    EXPECT_TRUE(blocked());
    forms::FormView third{app.CreateForm<TQuantora>()};
    app.join(third);
    EXPECT_TRUE(third.input_blocked());
    app.box_closed();
    EXPECT_FALSE(blocked());
    EXPECT_FALSE(third.input_blocked());
    EXPECT_EQ(changes, 2);

    app.box_opened();
    EXPECT_TRUE(blocked());
    app.box_closed();
    EXPECT_FALSE(blocked());

    app.leave(second);
    app.box_opened();
    EXPECT_TRUE(first.input_blocked());
    EXPECT_FALSE(second.input_blocked());
    app.box_closed();
    app.leave(first);
    app.leave(third);
}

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
    char16_t key = u'+';
    form.FormKeyPress(&form, key);
    EXPECT_EQ(form.estado_numero(), 7);
    form.edtvalor->attach_peer(nullptr);
    EXPECT_EQ(form.edtvalor->text(), u"7");
}

TEST(Edit, ReplaceEditsARunCutBackToTheTextWithOrWithoutAPeer) {
    struct Case {
        std::u16string text;
        std::size_t start;
        std::size_t length;
        std::u16string with;
        std::u16string left;
    };
    const Case cases[] = {{u"123", 2, 1, u"", u"12"},   {u"123", 0, 3, u"", u""},
                          {u"12", 0, 5, u"", u""},      {u"", 0, 1, u"", u""},
                          {u"123", 1, 1, u"9", u"193"}, {u"12", 5, 0, u"3", u"123"}};
    for (const Case& c : cases) {
        script::HeadlessCalculator calculator;
        forms::Edit& edit = *calculator.form().edtvalor;
        int written = 0;
        edit.on_written = [&] { ++written; };
        edit.set_text(c.text);
        edit.select(0, 1);
        edit.replace(c.start, c.length, c.with);
        EXPECT_EQ(edit.text(), c.left);
        EXPECT_EQ(edit.selection(), (forms::Selection{c.left.size(), 0}));
        EXPECT_EQ(written, 2);
        CountingPeer peer;
        edit.set_text(c.text);
        edit.attach_peer(&peer);
        edit.replace(c.start, c.length, c.with);
        EXPECT_EQ(peer.value, c.left);
        edit.attach_peer(nullptr);
    }
}

TEST(Edit, ThePeerHoldsTheSelectionWhileAttached) {
    script::HeadlessCalculator calculator;
    forms::Edit& edit = *calculator.form().edtvalor;
    edit.set_text(u"123");
    CountingPeer peer;
    edit.attach_peer(&peer);
    edit.select(1, 5);
    EXPECT_EQ(peer.selected, (forms::Selection{1, 2}));
    // The user's own selection in the native box is what the operations act on, cut back
    // to the text.
    peer.selected = {0, 1};
    calculator.clipboard().set_text(u"9");
    edit.paste();
    EXPECT_EQ(peer.value, u"923");
    EXPECT_EQ(peer.selected, (forms::Selection{1, 0}));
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
    ASSERT_EQ(form.controls().size(), std::size(order));
    for (std::size_t i = 0; i < std::size(order); ++i) {
        EXPECT_EQ(form.controls()[i]->name(), order[i]);
    }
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
    form.Sbt5->OnClick = [&](forms::Object* s) {
        sender = s;
        throw rtl::ConvertError(u"q");
    };
    // Click() lets the failure through; the event entry point catches it.
    EXPECT_THROW(form.Sbt5->Click(), rtl::ConvertError);
    EXPECT_EQ(sender, form.Sbt5);
    form.click_event(*form.Sbt5);
    form.OnKeyPress = [](forms::Object*, char16_t&) { throw std::runtime_error("boom"); };
    EXPECT_EQ(form.key_press_event(u'1'), 0);
    ASSERT_EQ(calculator.boxes().size(), 2u);
    EXPECT_EQ(calculator.boxes()[0].text, u"'q' is not a valid floating point value.");
    EXPECT_EQ(calculator.boxes()[1].text, u"boom.");
}

} // namespace
