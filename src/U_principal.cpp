#include "U_principal.h"

#include <array>

#include "rtl/arithmetic.h"
#include "rtl/float_to_str.h"
#include "rtl/str_to_float.h"

// Null until CreateForm has returned to the entry point, so code that runs while the form is being
// built cannot rely on it; null again once Run returns.
TQuantora* Quantora = nullptr;

namespace {

using forms::ControlKind;
using forms::ControlSpec;

constexpr int button_width = 37;
constexpr int button_height = 22;

// Only the 0 button passes a width: 77 takes it from 8 to 85, the right edge of the second column
// (48 + 37).
constexpr forms::Bounds at(int left, int top, int width = button_width) {
    return {left, top, width, button_height};
}

// A button named once: its control and field, its handler "<name>Click", both bound by name.
#define KEYPAD_KEY(name, caption, keys, spoken, place)                                             \
    KeypadKey {                                                                                    \
        u"" #name, caption, #name "Click", keys, spoken, place, &TQuantora::name,                  \
            &TQuantora::name##Click                                                                \
    }

// Creation order: row by row, as the buttons are drawn. The keys are the characters that
// FormKeyPress takes as the button.
constexpr KeypadKey keys[] = {
    // clang-format off
    //         name            caption  keys      spoken          place
    KEYPAD_KEY(Sbt1,           u"1",    u"1",     u"",            at(8, 35)),
    KEYPAD_KEY(Sbt2,           u"2",    u"2",     u"",            at(48, 35)),
    KEYPAD_KEY(Sbt3,           u"3",    u"3",     u"",            at(89, 35)),
    KEYPAD_KEY(Sbtsomar,       u"+",    u"+",     u"Plus",        at(128, 35)),
    KEYPAD_KEY(Sbtigual,       u"=",    u"\r=",   u"Equals",      at(169, 35)),
    KEYPAD_KEY(Sbt4,           u"4",    u"4",     u"",            at(8, 65)),
    KEYPAD_KEY(Sbt5,           u"5",    u"5",     u"",            at(48, 65)),
    KEYPAD_KEY(Sbt6,           u"6",    u"6",     u"",            at(89, 65)),
    KEYPAD_KEY(Sbtsubtrair,    u"-",    u"-",     u"Minus",       at(128, 65)),
    KEYPAD_KEY(Sbtbackspace,   u"<--",  u"\b",    u"Backspace",   at(169, 65)),
    KEYPAD_KEY(Sbt7,           u"7",    u"7",     u"",            at(8, 93)),
    KEYPAD_KEY(Sbt8,           u"8",    u"8",     u"",            at(48, 93)),
    KEYPAD_KEY(Sbt9,           u"9",    u"9",     u"",            at(89, 93)),
    KEYPAD_KEY(Sbtmultiplicar, u"*",    u"*",     u"Multiply",    at(128, 93)),
    KEYPAD_KEY(Sbtce,          u"CE",   u"\x1B",  u"Clear entry", at(169, 93)),
    KEYPAD_KEY(Sbt0,           u"0",    u"0",     u"",            at(8, 121, 77)),
    KEYPAD_KEY(Sbtvirgula,     u",",    u",",     u"Comma",       at(89, 121)),
    KEYPAD_KEY(Sbtdividir,     u"/",    u"/",     u"Divide",      at(128, 121)),
    KEYPAD_KEY(Sbtc,           u"C",    u"",      u"Clear",       at(169, 121)),
    // clang-format on
};
#undef KEYPAD_KEY
// Sizes the tables below, so a key added above reaches all of them by itself. Its keyboard
// character still needs a case in FormKeyPress.
constexpr std::size_t key_count = std::size(keys);

// The keypad button of each character that FormKeyPress takes as a button (an index into
// keys), -1 for none. Every key is ASCII, and no character belongs to two buttons.
constexpr std::array<signed char, 128> button_of_key = [] {
    std::array<signed char, 128> result{};
    result.fill(-1);
    for (std::size_t i = 0; i < key_count; ++i) {
        for (const char16_t c : keys[i].keys) {
            if (c >= result.size() || result[c] != -1) {
                throw "a key outside ASCII, or a key of two buttons";
            }
            result[c] = static_cast<signed char>(i);
        }
    }
    return result;
}();

// How a key is written where it is offered as a shortcut.
constexpr std::u16string_view shortcut_of(std::u16string_view typed) {
    // The C button has no keys, and front() on an empty view is undefined.
    if (typed.empty()) {
        return {};
    }
    // Only the first character is offered: "\r=" of the equals button becomes Enter, and its "="
    // is not mentioned.
    switch (typed.front()) {
    case u'\b':
        return u"Backspace";
    case u'\r':
        return u"Enter";
    case u'\x1B':
        return u"Escape";
    default:
        return typed.substr(0, 1);
    }
}

constexpr std::array<ControlSpec, key_count + 1> make_controls() {
    std::array<ControlSpec, key_count + 1> result{};
    for (std::size_t i = 0; i < key_count; ++i) {
        const KeypadKey& key = keys[i];
        result[i] = {ControlKind::speed_button,
                     key.name,
                     key.place,
                     key.caption,
                     key.on_click,
                     true,
                     0,
                     key.spoken,
                     shortcut_of(key.keys)};
    }
    // The display takes the slot after the last button. Its start text "0" is the one that
    // setar_editvalor replaces with the first digit.
    result[key_count] = {ControlKind::edit, u"edtvalor", {8, 8, 200, 21}, u"0", {}, false, 0,
                         u"Display",        {}};
    return result;
}

constexpr std::array controls = make_controls();

constexpr forms::Layout quantora_layout{
    "TQUANTORA",
    {
        .caption = u"Quantora",
        .client_width = 218,
        .client_height = 153,
        .fixed_single_border = true,
        .system_menu_only = true,
        .centre_on_desktop = true,
        .button_face_colour = true,
        .font = {u"Tahoma", -11},
        .key_preview = true,
        .pixels_per_inch = 96,
        .text_height = 13,
    },
    controls,
    "FormCreate",
    "FormKeyPress",
    "FormKeyDown",
};

using Published = forms::Published<TQuantora>;

// Names here must match the strings in quantora_layout and the on_click of each key, since binding
// goes by name. The form's own events fill the first three slots; one more event changes both
// array sizes and the offset i + 3.
const std::array<Published::Method, key_count + 3> methods = [] {
    std::array<Published::Method, key_count + 3> result{{
        {"FormCreate", &TQuantora::FormCreate},
        {"FormKeyPress", &TQuantora::FormKeyPress},
        {"FormKeyDown", &TQuantora::FormKeyDown},
    }};
    for (std::size_t i = 0; i < key_count; ++i) {
        result[i + 3] = {keys[i].on_click, keys[i].handler};
    }
    return result;
}();

// Slot 0 is the display, whose name must match the one given in make_controls; the buttons follow
// from slot 1.
const std::array<Published::Field, key_count + 1> fields = [] {
    std::array<Published::Field, key_count + 1> result{{{u"edtvalor", &TQuantora::edtvalor}}};
    for (std::size_t i = 0; i < key_count; ++i) {
        result[i + 1] = {keys[i].name, keys[i].field};
    }
    return result;
}();

const std::u16string mensagem_divisao = u"Não é possível fazer Divisões por zero!";

} // namespace

const forms::Layout& TQuantora::layout_description() {
    return quantora_layout;
}

// The span views a static table, so it stays valid for the whole run.
std::span<const KeypadKey> TQuantora::keypad() {
    return keys;
}

// The layout is loaded in the body because the member initialisers run after the base constructor:
// control pointers filled in any earlier would be set back to nullptr.
TQuantora::TQuantora(forms::Application& application) : forms::Form(application, quantora_layout) {
    load_layout(*this, Published{methods, fields});
}

// Creation and start values

void TQuantora::FormCreate(forms::Object*) {
    inicializar_valores();
}

// Leaves the display alone; its "0" comes from the layout.
void TQuantora::inicializar_valores() {
    concatenar = true;
    operador.clear();
    numero = 0;
}

// Operators

void TQuantora::operadores_evento(const std::u16string& operador_atual) {
    // The left operand is numero, the right one the display. For 7 - 2 =, "-" finds nothing
    // pending and stores 7; "=" then computes 7 - 2, shows 5 and stores that. Nothing checks that
    // a new operand was typed: 5 + = gives 10, the display serving as both.
    if (!operador.empty()) {
        if (operador == u"+") {
            // Text that does not convert throws out of the method here, with operador, numero and
            // concatenar still unchanged.
            const rtl::Extended a = rtl::StrToFloat(edtvalor->text());
            edtvalor->set_text(rtl::FloatToStr(rtl::add(a, numero)));
        } else if (operador == u"-") {
            const rtl::Extended a = rtl::StrToFloat(edtvalor->text());
            // The operands must not be swapped here, nor in the division: numero was entered
            // first.
            edtvalor->set_text(rtl::FloatToStr(rtl::subtract(numero, a)));
        } else if (operador == u"*") {
            const rtl::Extended a = rtl::StrToFloat(edtvalor->text());
            edtvalor->set_text(rtl::FloatToStr(rtl::multiply(a, numero)));
        } else if (operador == u"/") {
            // Only the division catches, and it catches every failure, a bad display text too.
            try {
                const rtl::Extended a = rtl::StrToFloat(edtvalor->text());
                edtvalor->set_text(rtl::FloatToStr(rtl::divide(numero, a)));
            } catch (const std::exception&) {
                // When the conversion or the division throws, the display keeps its text, and the
                // code below goes on to read it as the new left operand.
                application().ShowMessage(mensagem_divisao);
            }
        }
    }
    // Set before the conversion below, which can fail: the new operator is pending even then.
    operador = operador_atual;
    // Read back from the display, so that the next step uses the value exactly as shown.
    numero = rtl::to_double(rtl::StrToFloat(edtvalor->text()));
    // The next digit or comma now starts a new number instead of extending the one shown. Not
    // reached when the conversion above throws.
    concatenar = false;
}

// The string passed is compared only at the next operator or "=". A new operator therefore needs
// its own branch in operadores_evento, or it would be stored and then compute nothing.
void TQuantora::SbtsomarClick(forms::Object*) {
    operadores_evento(u"+");
}
void TQuantora::SbtsubtrairClick(forms::Object*) {
    operadores_evento(u"-");
}
void TQuantora::SbtmultiplicarClick(forms::Object*) {
    operadores_evento(u"*");
}
void TQuantora::SbtdividirClick(forms::Object*) {
    operadores_evento(u"/");
}
// The empty operator finishes the pending one and leaves none, so a second "=" computes nothing
// and only reads the display again.
void TQuantora::SbtigualClick(forms::Object*) {
    operadores_evento(u"");
}

// concatenar keeps its value, which makes no difference to the next key: over "0", a digit
// replaces the text and a comma gives "0," either way.
void TQuantora::SbtcClick(forms::Object*) {
    edtvalor->set_text(u"0");
    operador.clear();
    numero = 0;
}

// Entry editing

void TQuantora::setar_editvalor(const std::u16string& valor) {
    // Keeps leading zeros out: 0 then 5 shows "5", not "05". The text "0," is not equal to "0", so
    // decimals go on growing.
    if (edtvalor->text() == u"0") {
        edtvalor->set_text(u"");
    }
    if (concatenar) {
        edtvalor->append_text(valor);
    } else {
        edtvalor->set_text(valor);
    }
    // Only the first digit after an operator replaces the text: after 12 +, typing 3 and 4 shows
    // "3", then "34".
    concatenar = true;
}

void TQuantora::Sbt0Click(forms::Object*) {
    setar_editvalor(u"0");
}
void TQuantora::Sbt1Click(forms::Object*) {
    setar_editvalor(u"1");
}
void TQuantora::Sbt2Click(forms::Object*) {
    setar_editvalor(u"2");
}
void TQuantora::Sbt3Click(forms::Object*) {
    setar_editvalor(u"3");
}
void TQuantora::Sbt4Click(forms::Object*) {
    setar_editvalor(u"4");
}
void TQuantora::Sbt5Click(forms::Object*) {
    setar_editvalor(u"5");
}
void TQuantora::Sbt6Click(forms::Object*) {
    setar_editvalor(u"6");
}
void TQuantora::Sbt7Click(forms::Object*) {
    setar_editvalor(u"7");
}
void TQuantora::Sbt8Click(forms::Object*) {
    setar_editvalor(u"8");
}
void TQuantora::Sbt9Click(forms::Object*) {
    setar_editvalor(u"9");
}

void TQuantora::SbtvirgulaClick(forms::Object*) {
    if (!concatenar) {
        edtvalor->set_text(u"0,");
    } else {
        if (edtvalor->text().find(u',') == std::u16string::npos) {
            edtvalor->append_text(u",");
        }
    }
    concatenar = true;
}

void TQuantora::SbtbackspaceClick(forms::Object*) {
    // The last code unit goes; on an empty display nothing changes.
    const std::size_t tamanho = edtvalor->text().size();
    edtvalor->replace(tamanho == 0 ? 0 : tamanho - 1, 1, {});
}

// Unlike C, keeps numero and operador, so only the current operand is lost: 8 * 5 CE 4 = gives 32.
void TQuantora::SbtceClick(forms::Object*) {
    edtvalor->set_text(u"0");
}

// Keyboard

void TQuantora::FormKeyPress(forms::Object*, char16_t& Key) {
    switch (Key) {
    // The clipboard keys act on the display, wherever the focus is.
    case 3: // Ctrl+C
        edtvalor->copy();
        break;
    case 22: // Ctrl+V
        edtvalor->paste();
        break;
    case 24: // Ctrl+X
        edtvalor->cut();
        break;
    default:
        // Every other character that acts is one of a button's keys, and acts as its click.
        if (Key < std::size(button_of_key) && button_of_key[Key] >= 0) {
            (this->*keys[static_cast<std::size_t>(button_of_key[Key])].field)->Click();
        }
        break;
    }
    Key = 0;
}

// Ctrl+Insert copies and Shift+Insert pastes, as Ctrl+C and Ctrl+V do. They make no
// character, so they are taken here, before the display's own handling of the same keys
// could act a second time. Every other key goes on to the display.
void TQuantora::FormKeyDown(forms::Object*, forms::KeyCode& Key, forms::ShiftState Shift) {
    if (Key != forms::keys::insert || Shift.alt) {
        return;
    }
    // Shift is tested first, so Ctrl+Shift+Insert pastes. Insert with neither key leaves Key as it
    // is.
    if (Shift.shift) {
        edtvalor->paste();
        Key = 0;
    } else if (Shift.control) {
        edtvalor->copy();
        Key = 0;
    }
}
