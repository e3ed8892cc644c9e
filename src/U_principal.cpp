#include "U_principal.h"

#include <array>

#include "rtl/arithmetic.h"
#include "rtl/float_to_str.h"
#include "rtl/str_to_float.h"

TQuantora* Quantora = nullptr;

namespace {

using forms::ControlKind;
using forms::ControlSpec;

constexpr int button_width = 37;
constexpr int button_height = 22;

// A keypad button: its name read aloud is its caption unless given, its shortcut the key
// that FormKeyPress maps to it.
constexpr ControlSpec button(std::u16string_view name, int left, int top,
                             std::u16string_view caption, std::string_view on_click,
                             std::u16string_view shortcut, std::u16string_view spoken = {},
                             int width = button_width) {
    return {ControlKind::speed_button,
            name,
            {left, top, width, button_height},
            caption,
            on_click,
            true,
            0,
            spoken,
            shortcut};
}

// Creation order, positions at 96 pixels per inch, captions and click handlers.
constexpr std::array controls{
    button(u"Sbt1", 8, 35, u"1", "Sbt1Click", u"1"),
    button(u"Sbt2", 48, 35, u"2", "Sbt2Click", u"2"),
    button(u"Sbt3", 89, 35, u"3", "Sbt3Click", u"3"),
    button(u"Sbtsomar", 128, 35, u"+", "SbtsomarClick", u"+", u"Plus"),
    button(u"Sbtigual", 169, 35, u"=", "SbtigualClick", u"Enter", u"Equals"),
    button(u"Sbt4", 8, 65, u"4", "Sbt4Click", u"4"),
    button(u"Sbt5", 48, 65, u"5", "Sbt5Click", u"5"),
    button(u"Sbt6", 89, 65, u"6", "Sbt6Click", u"6"),
    button(u"Sbtsubtrair", 128, 65, u"-", "SbtsubtrairClick", u"-", u"Minus"),
    button(u"Sbtbackspace", 169, 65, u"<--", "SbtbackspaceClick", u"Backspace", u"Backspace"),
    button(u"Sbt7", 8, 93, u"7", "Sbt7Click", u"7"),
    button(u"Sbt8", 48, 93, u"8", "Sbt8Click", u"8"),
    button(u"Sbt9", 89, 93, u"9", "Sbt9Click", u"9"),
    button(u"Sbtmultiplicar", 128, 93, u"*", "SbtmultiplicarClick", u"*", u"Multiply"),
    button(u"Sbtce", 169, 93, u"CE", "SbtceClick", u"Escape", u"Clear entry"),
    button(u"Sbt0", 8, 121, u"0", "Sbt0Click", u"0", {}, 77),
    button(u"Sbtvirgula", 89, 121, u",", "SbtvirgulaClick", u",", u"Comma"),
    button(u"Sbtdividir", 128, 121, u"/", "SbtdividirClick", u"/", u"Divide"),
    button(u"Sbtc", 169, 121, u"C", "SbtcClick", {}, u"Clear"),
    ControlSpec{
        ControlKind::edit, u"edtvalor", {8, 8, 200, 21}, u"0", {}, false, 0, u"Display", {}},
};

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

const Published::Method methods[] = {
    {"FormCreate", &TQuantora::FormCreate},
    {"FormKeyPress", &TQuantora::FormKeyPress},
    {"FormKeyDown", &TQuantora::FormKeyDown},
    {"Sbt0Click", &TQuantora::Sbt0Click},
    {"Sbt1Click", &TQuantora::Sbt1Click},
    {"Sbt2Click", &TQuantora::Sbt2Click},
    {"Sbt3Click", &TQuantora::Sbt3Click},
    {"Sbt4Click", &TQuantora::Sbt4Click},
    {"Sbt5Click", &TQuantora::Sbt5Click},
    {"Sbt6Click", &TQuantora::Sbt6Click},
    {"Sbt7Click", &TQuantora::Sbt7Click},
    {"Sbt8Click", &TQuantora::Sbt8Click},
    {"Sbt9Click", &TQuantora::Sbt9Click},
    {"SbtvirgulaClick", &TQuantora::SbtvirgulaClick},
    {"SbtbackspaceClick", &TQuantora::SbtbackspaceClick},
    {"SbtceClick", &TQuantora::SbtceClick},
    {"SbtsomarClick", &TQuantora::SbtsomarClick},
    {"SbtsubtrairClick", &TQuantora::SbtsubtrairClick},
    {"SbtmultiplicarClick", &TQuantora::SbtmultiplicarClick},
    {"SbtdividirClick", &TQuantora::SbtdividirClick},
    {"SbtigualClick", &TQuantora::SbtigualClick},
    {"SbtcClick", &TQuantora::SbtcClick},
};

const Published::Field fields[] = {
    {u"edtvalor", &TQuantora::edtvalor},
    {u"Sbt1", &TQuantora::Sbt1},
    {u"Sbt2", &TQuantora::Sbt2},
    {u"Sbt3", &TQuantora::Sbt3},
    {u"Sbtsomar", &TQuantora::Sbtsomar},
    {u"Sbtigual", &TQuantora::Sbtigual},
    {u"Sbt4", &TQuantora::Sbt4},
    {u"Sbt5", &TQuantora::Sbt5},
    {u"Sbt6", &TQuantora::Sbt6},
    {u"Sbtsubtrair", &TQuantora::Sbtsubtrair},
    {u"Sbtbackspace", &TQuantora::Sbtbackspace},
    {u"Sbt7", &TQuantora::Sbt7},
    {u"Sbt8", &TQuantora::Sbt8},
    {u"Sbt9", &TQuantora::Sbt9},
    {u"Sbtmultiplicar", &TQuantora::Sbtmultiplicar},
    {u"Sbtce", &TQuantora::Sbtce},
    {u"Sbt0", &TQuantora::Sbt0},
    {u"Sbtvirgula", &TQuantora::Sbtvirgula},
    {u"Sbtdividir", &TQuantora::Sbtdividir},
    {u"Sbtc", &TQuantora::Sbtc},
};

const std::u16string mensagem_divisao = u"Não é possível fazer Divisões por zero!";

} // namespace

const forms::Layout& TQuantora::layout_description() {
    return quantora_layout;
}

TQuantora::TQuantora(forms::Application& application) : forms::Form(application, quantora_layout) {
    load_layout(*this, Published{methods, fields});
}

// Creation and start values

void TQuantora::FormCreate(forms::Object*) {
    inicializar_valores();
}

void TQuantora::inicializar_valores() {
    concatenar = true;
    operador.clear();
    numero = 0;
}

// Operators

void TQuantora::operadores_evento(const std::u16string& operador_atual) {
    if (!operador.empty()) {
        if (operador == u"+") {
            const rtl::Extended a = rtl::StrToFloat(edtvalor->text());
            edtvalor->set_text(rtl::FloatToStr(rtl::add(a, numero)));
        } else if (operador == u"-") {
            const rtl::Extended a = rtl::StrToFloat(edtvalor->text());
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
                application().ShowMessage(mensagem_divisao);
            }
        }
    }
    // Set before the conversion below, which can fail: the new operator is pending even then.
    operador = operador_atual;
    // Read back from the display, so that the next step uses the value exactly as shown.
    numero = rtl::to_double(rtl::StrToFloat(edtvalor->text()));
    concatenar = false;
}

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
void TQuantora::SbtigualClick(forms::Object*) {
    operadores_evento(u"");
}

void TQuantora::SbtcClick(forms::Object*) {
    edtvalor->set_text(u"0");
    operador.clear();
    numero = 0;
}

// Entry editing

void TQuantora::setar_editvalor(const std::u16string& valor) {
    if (edtvalor->text() == u"0") {
        edtvalor->set_text(u"");
    }
    if (concatenar) {
        edtvalor->append_text(valor);
    } else {
        edtvalor->set_text(valor);
    }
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
        const std::u16string texto = edtvalor->text();
        if (texto.find(u',') == std::u16string::npos) {
            edtvalor->set_text(texto + u",");
        }
    }
    concatenar = true;
}

void TQuantora::SbtbackspaceClick(forms::Object*) {
    const std::u16string texto = edtvalor->text();
    edtvalor->set_text(texto.empty() ? texto : texto.substr(0, texto.size() - 1));
}

void TQuantora::SbtceClick(forms::Object*) {
    edtvalor->set_text(u"0");
}

// Keyboard

void TQuantora::FormKeyPress(forms::Object*, char16_t& Key) {
    if (Key >= u'0' && Key <= u'9') {
        setar_editvalor(std::u16string(1, Key));
    } else {
        switch (Key) {
        case 8:
            Sbtbackspace->Click();
            break;
        case u'+':
            Sbtsomar->Click();
            break;
        case u'-':
            Sbtsubtrair->Click();
            break;
        case u'*':
            Sbtmultiplicar->Click();
            break;
        case u'/':
            Sbtdividir->Click();
            break;
        case u',':
            Sbtvirgula->Click();
            break;
        case 13:
        case u'=':
            Sbtigual->Click();
            break;
        case 27:
            Sbtce->Click();
            break;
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
            break;
        }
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
    if (Shift.shift) {
        edtvalor->paste();
        Key = 0;
    } else if (Shift.control) {
        edtvalor->copy();
        Key = 0;
    }
}
