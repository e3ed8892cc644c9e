// The main window: its controls, its calculation state and its handlers.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "forms/form.h"

class TQuantora;

// One keypad button, written once: the layout, the tables through which the layout binds it
// by name, the accessible description and the scripted tool are all made from these.
struct KeypadKey {
    std::u16string_view name;    // the control and the field of the form
    std::u16string_view caption; // drawn on the button
    std::string_view on_click;   // the handler, bound by name
    // The characters that FormKeyPress takes as this button; empty for none. The first is
    // the button's keyboard shortcut.
    std::u16string_view keys;
    std::u16string_view spoken; // read aloud; the caption when empty
    forms::Bounds place;        // at 96 pixels per inch
    forms::SpeedButton* TQuantora::*field;
    void (TQuantora::*handler)(forms::Object*);
};

class TQuantora : public forms::Form {
  public:
    explicit TQuantora(forms::Application& application);

    // Controls, owned by the form; set while the layout is read.
    forms::Edit* edtvalor = nullptr;
    forms::SpeedButton* Sbt1 = nullptr;
    forms::SpeedButton* Sbt2 = nullptr;
    forms::SpeedButton* Sbt3 = nullptr;
    forms::SpeedButton* Sbtsomar = nullptr;
    forms::SpeedButton* Sbtigual = nullptr;
    forms::SpeedButton* Sbt4 = nullptr;
    forms::SpeedButton* Sbt5 = nullptr;
    forms::SpeedButton* Sbt6 = nullptr;
    forms::SpeedButton* Sbtsubtrair = nullptr;
    forms::SpeedButton* Sbtbackspace = nullptr;
    forms::SpeedButton* Sbt7 = nullptr;
    forms::SpeedButton* Sbt8 = nullptr;
    forms::SpeedButton* Sbt9 = nullptr;
    forms::SpeedButton* Sbtmultiplicar = nullptr;
    forms::SpeedButton* Sbtce = nullptr;
    forms::SpeedButton* Sbt0 = nullptr;
    forms::SpeedButton* Sbtvirgula = nullptr;
    forms::SpeedButton* Sbtdividir = nullptr;
    forms::SpeedButton* Sbtc = nullptr;

    void FormCreate(forms::Object* Sender);
    void FormKeyPress(forms::Object* Sender, char16_t& Key);
    void FormKeyDown(forms::Object* Sender, forms::KeyCode& Key, forms::ShiftState Shift);

    void Sbt0Click(forms::Object* Sender);
    void Sbt1Click(forms::Object* Sender);
    void Sbt2Click(forms::Object* Sender);
    void Sbt3Click(forms::Object* Sender);
    void Sbt4Click(forms::Object* Sender);
    void Sbt5Click(forms::Object* Sender);
    void Sbt6Click(forms::Object* Sender);
    void Sbt7Click(forms::Object* Sender);
    void Sbt8Click(forms::Object* Sender);
    void Sbt9Click(forms::Object* Sender);
    void SbtvirgulaClick(forms::Object* Sender);
    void SbtbackspaceClick(forms::Object* Sender);
    void SbtceClick(forms::Object* Sender);

    void SbtsomarClick(forms::Object* Sender);
    void SbtsubtrairClick(forms::Object* Sender);
    void SbtmultiplicarClick(forms::Object* Sender);
    void SbtdividirClick(forms::Object* Sender);
    void SbtigualClick(forms::Object* Sender);
    void SbtcClick(forms::Object* Sender);

    void setar_editvalor(const std::u16string& valor);

    // Read-only views of the calculation state, for tools and tests.
    bool estado_concatenar() const noexcept { return concatenar; }
    double estado_numero() const noexcept { return numero; }
    const std::u16string& estado_operador() const noexcept { return operador; }

    static const forms::Layout& layout_description();
    // The keypad in creation order.
    static std::span<const KeypadKey> keypad();

  private:
    void inicializar_valores();
    void operadores_evento(const std::u16string& operador_atual);

    bool concatenar = true;
    double numero = 0;
    std::u16string operador;
};

// The one main window, created at start-up.
extern TQuantora* Quantora;
