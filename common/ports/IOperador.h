#pragma once
// The core's one way to reach the person at the till.
//
// The Qt front end implements it with real windows; tests implement it with a
// script of answers (tests/support/OperadorScript.h). Blocking waits in the core
// call ProcessMessages() so the screen keeps painting, and poll KeyIsDown() for
// keys held down (Escape ends the scale loop and the splash's error wait).
//
// Later modules add their dialog calls here; each new call gets a default body
// so a partial implementation (the splash, a test) stays valid.
#include <memory>
#include <string>

// Virtual-key codes, numbered as the workstation keyboard reports them.
namespace Tecla {
constexpr int Enter = 0x0D;
constexpr int Escape = 0x1B;
constexpr int Space = 0x20;
constexpr int F1 = 0x70;
constexpr int F2 = 0x71;
constexpr int F3 = 0x72;
constexpr int F4 = 0x73;
constexpr int F5 = 0x74;
constexpr int F6 = 0x75;
constexpr int F7 = 0x76;
constexpr int F8 = 0x77;
constexpr int F9 = 0x78;
constexpr int F10 = 0x79;
constexpr int F11 = 0x7A;
constexpr int F12 = 0x7B;
constexpr int Shift = 0x10;
constexpr int Control = 0x11;
constexpr int Alt = 0x12;
}  // namespace Tecla

class IOperador {
public:
    virtual ~IOperador() = default;

    // Status line of the splash (and of any window that shows progress text).
    virtual void Status(const std::string& texto) {}
    // Show the error picture of the window that shows status text.
    virtual void MostraErro() {}

    // Let pending window messages run (repaint, input).
    virtual void ProcessMessages() = 0;
    // True while the key is held down (polled state, not an event).
    virtual bool KeyIsDown(int tecla) = 0;
    // Sleep for a while without starving the screen.
    virtual void Espera(int ms);

    // Progress window of an electronic fiscal document (TfAcoCfe); the core uses
    // it through TAcoCfeTela (common/uAcoCfe.h). Open for a kind ("SAT", "NFC"),
    // lines "C" (status) and "T" (return), the certificate line plain or coloured
    // by its expiry (a TDateTime), close.
    virtual void AcoCfeAbre(const std::string& oque) {}
    virtual void AcoCfeMostra(const std::string& texto, const std::string& linha) {}
    virtual void AcoCfeMostraCrt(const std::string& texto) {}
    virtual void AcoCfeMostraCrtValidade(const std::string& texto, double validade) {}
    virtual void AcoCfeFecha() {}

    // The modal two-line message box (TfMessQPara): the operator closes it.
    virtual void TfMessQPara(const std::string& linha1, const std::string& linha2) {}
    // The yes/no box (TFMessageFec): title and two lines; true for "S".
    virtual bool TFMessageFec(const std::string& titulo, const std::string& linha1,
                              const std::string& linha2) { return false; }
    // The two-line message that closes by itself after `ms` and does not wait (TfMessNPara).
    virtual void TfMessNPara(const std::string& linha1, const std::string& linha2, int ms) {}
};

using IOperadorPtr = std::shared_ptr<IOperador>;

// The process-wide operator port: the front end installs its implementation at
// start-up, tests install a script. Until then a silent one answers (no key down).
IOperador& Operador();
void DefineOperador(IOperadorPtr op);
