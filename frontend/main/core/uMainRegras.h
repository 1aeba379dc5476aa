#pragma once
// The rules of the main sale screen that need no window: which key does what in
// which mode, what a character typed into the code field becomes, the quantity
// multiplier, the cash-box indicators, the help lines and the clock tick's
// counters. TMainVenda and the Qt screen ask these; nothing here has effects.
#include <array>
#include <map>
#include <optional>
#include <string>

#include "common/Currency.h"

namespace RegrasMain {

// Modes of the screen (kept in cdsis000.SisMod).
namespace Modo {
constexpr int Livre = 0;        // no sale module open
constexpr int Venda = 1;        // sales panel with the code field
constexpr int Pagamento = 2;    // payment screen open
constexpr int Bloqueado = 3;    // till blocked
constexpr int Recebimento = 5;  // receivables screen open
constexpr int Ocupado = 99;     // a data load runs
}  // namespace Modo

// The code field holds at most this many characters.
constexpr int kTamCodigo = 14;
// A line whose absolute total passes this asks before it is sold.
inline constexpr Currency kTeto = Currency::FromUnits(500);
// Six hours without keyboard or mouse input close the terminal.
constexpr long long kOciosoMaxSeg = 21600;
// The clock tick, in milliseconds.
constexpr int kTickMs = 6000;

// What the screen knows when a key arrives.
struct TContexto {
    int modo = Modo::Livre;
    bool efesAtivo = true;
    Currency totCup;          // the open sale's total
    bool fazConsult = false;  // price check enabled
    std::string codOperador;  // identified operator's code
    std::string nomOperador;  // name shown in labUsu
    std::string reimp;        // "Reimp"
    std::string imp2via;      // "Imp2Via"
    std::string impComanda;   // "ImpComanda"
    std::string temVendedor;  // "TemVendedor"
    bool multiCx = false;
    bool dual = false;
    std::string tipoGaveta;  // "TipoGaveta"
};

struct TModificadores {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool altSo() const { return alt && !ctrl && !shift; }
    bool ctrlSo() const { return ctrl && !alt && !shift; }
    bool ctrlAlt() const { return ctrl && alt && !shift; }
};

enum class TAcao {
    Nada,
    FechaMenu,         // Esc
    Bloqueia,          // Alt+F1
    Ajuda,             // F1
    ConsultaPreco,     // F2
    BuscaNome,         // F3
    ModuloVendas,      // F4 (mode 1)
    Recebimentos,      // F5
    CancelaItem,       // F7
    Comandas,          // F8
    Reimprime,         // F9
    ReimprimeEscolha,  // Alt+F9
    SegundaVia,        // Ctrl+2
    MenuOperacao,      // Alt+F10
    VoltaLivre,        // F10, sale total 0
    Pagamento,         // F10, sale total above 0
    Desbloqueia,       // F10 in mode 3
    MenuTecnico,       // Alt+F11
    AbreGaveta,        // F11
    Vendedor,          // Alt+F12
    Consumidor,        // F12
};

struct TResultadoTecla {
    TAcao acao = TAcao::Nada;
    int nivel = 0;  // supervisor level the action asks for (0: none)
    int caixa = 0;  // Alt+1..4: the box to select
    bool alternaDual = false;
    bool operator==(const TResultadoTecla&) const = default;
};

// The key table of the screen, in its order. `tecla` is a Tecla:: code or the
// character code of a digit ('1'..'4').
TResultadoTecla AcaoTecla(const TContexto& c, int tecla, TModificadores m);

// A character typed into the code field.
struct TTeclaCodigo {
    enum Tipo { Descarta, Aceita, Busca, Multiplica } tipo = Descarta;
    char caractere = 0;  // Aceita: what goes into the field ("." becomes ",")
};
// `dec`: the decimal places of a quantity (the item lookup's dec).
TTeclaCodigo TeclaCodigo(const std::string& texto, char c, int dec);

// The field's text read as the next line's quantity: absolute, 0 becomes 1;
// nothing when it is not a number.
std::optional<double> LeMultiplicador(const std::string& texto);
// "3 X", "0,25 X".
std::string TextoMultiplicador(double qtd);

// Cash-box indicators.
enum class TFiguraCaixa { Oculta, Vazio, Usado, Atual };
using TIndicadores = std::array<TFiguraCaixa, 4>;
// `caixa`: the selected box (-1 hides them all); `comTrn[i]`: box i+1 has an
// open transaction.
TIndicadores IndicadoresCaixa(bool multiCx, int caixa, const std::array<bool, 4>& comTrn);

// The help overlay's lines, by key ("F1", "F2", "F3", "AF12", "F4", "F5", "F7",
// "F8", "F10", "F11", "F12"); keys without a line are absent.
std::map<std::string, std::string> LinhasAjuda(const TContexto& c);

// A document is a CPF or a CNPJ with good check digits.
bool DocumentoValido(const std::string& doc);

// The clock tick's counters.
class TContadorTick {
  public:
    struct Passo {
        bool comunicar = false;     // start the transfer program
        bool contingencia = false;  // NFC-e: look for documents waiting to be sent
    };
    // erroRede: the network icon is up (the transfer program is then started on every
    // tick); tick: the configured tick count. The NFC-e contingency step does not depend
    // on erroRede.
    Passo Tick(bool erroRede, int tick, bool nfc);
    int ContaTick = 0;
    int ContaNFC = 0;
    int CNT_ERR_NET = 0;
    int MAX_TMP_EM_ERRO_REDE = 0;
};

}  // namespace RegrasMain
