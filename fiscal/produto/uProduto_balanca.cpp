// The serial scale of the current item: set-up from "BALANCA", the weighing
// loop of a weighed item and the weight-read event.
#include "common/FormatFloat.h"
#include "common/Funcoes.h"
#include "common/IniFile.h"
#include "common/Paths.h"
#include "common/ports/IOperador.h"
#include "fiscal/produto/uProduto.h"
#include "fiscal/produto/uProdutoValores.h"
#include "platform/scale/ComponenteBalanca.h"
#include "platform/scale/Pesagem.h"

using namespace ResultadoProduto;

namespace {
// The longest one reading may take on the device.
constexpr int kTimeoutBalancaMs = 1000;
}  // namespace

void TProduto::configuraBalanca() {
    TIniFile ini(Caminhos::ConfigIni());
    FModeloBal = ini.ReadString("BALANCA", "MODELO", "TOLEDO");
    FPortaBal = ini.ReadString("BALANCA", "PORTA", "COM1");
    try {
        auto b = std::make_unique<TBalanca>();
        if (b->Ativo()) b->Desativar();
        // An unknown model name leaves the component's default model.
        b->Config.modelo = ini.ReadString("BALANCA", "MODELO", "TOLEDO");
        b->Config.porta = ini.ReadString("BALANCA", "PORTA", "COM1");
        b->Config.timeOutMs = kTimeoutBalancaMs;
        b->Config.baud = StrToInt(ini.ReadString("BALANCA", "BAUD", "2400"));
        b->OnLePeso = [this](double peso, const std::string& resposta) { balLePeso(peso, resposta); };
        b->Ativar();
        Fbal = std::move(b);
    } catch (const std::exception&) {
        // Bad "BAUD", a port that will not open: no scale; other items still sell.
        Fbal.reset();
    }
}

// The weighing of a weighed item: polls the scale until the event takes a
// weight, the screen ends the reading, or the operator holds Escape.
int TProduto::leBalanca(bool& achado) {
    // The scale was configured but could not be set up: nothing to weigh with.
    if (!Fbal) {
        FErroBalanca = "Balança " + FModeloBal + " (" + FPortaBal + ") não disponível";
        return FalhaGeral;
    }
    // A weight times a zero price is no total: refuse before the operator weighs.
    if (vndEfet.IsZero()) return SemPreco;
    tot = Currency();
    FLendoBal = -1;
    EFimPesagem fim;
    try {
        fim = AguardaPeso(
            *Fbal, [this] { return FLendoBal == -1; }, Operador());
    } catch (const std::exception& e) {
        FLendoBal = 0;
        FErroBalanca = "Balança " + FModeloBal + " (" + FPortaBal + "): " + e.what();
        throw;
    } catch (...) {
        FLendoBal = 0;
        FErroBalanca = "Balança " + FModeloBal + " (" + FPortaBal + ") não responde";
        throw;
    }
    if (fim == EFimPesagem::Escape) {
        FLendoBal = 0;
        return Desistencia;
    }
    // Ended from outside (the screen's Escape) or no positive total.
    if (tot <= Currency()) {
        achado = false;
        return Desistencia;
    }
    return Pronto;
}

void TProduto::balLePeso(double Peso,
                         const std::string& /*Resposta: the raw answer, for the device log only*/) {
    if (PesoPendente(Peso, PesMin, FCntPes)) return;
    Fqtd = Peso;
    tot = produto::RegraU(vndEfet, Fqtd, Fdec, modoTrunca());
    if (!modoTrunca() && modoCfe() && !vndEfet.IsZero())
        Fqtd = truncar(tot.ToDouble() / vndEfet.ToDouble(), Fdec);
    FLendoBal = 0;
}
