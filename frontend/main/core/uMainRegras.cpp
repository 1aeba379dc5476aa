#include "frontend/main/core/uMainRegras.h"

#include <cmath>
#include <cstdlib>

#include "common/FormatFloat.h"
#include "common/Funcoes.h"
#include "common/ports/IOperador.h"

namespace RegrasMain {

TResultadoTecla AcaoTecla(const TContexto& c, int tecla, TModificadores m) {
    TResultadoTecla r;
    if (c.modo == Modo::Ocupado || !c.efesAtivo) return r;
    const bool zero = c.totCup.Raw() == 0;
    const bool m013 = c.modo == 0 || c.modo == 1 || c.modo == 3;
    auto para = [&](TAcao a, int nivel = 0) {
        r.acao = a;
        r.nivel = nivel;
        return r;
    };
    switch (tecla) {
        case Tecla::Escape:
            r.acao = TAcao::FechaMenu;
            break;
        case Tecla::F1:
            if (m.altSo() && c.modo == 1 && zero) return para(TAcao::Bloqueia);
            r.acao = TAcao::Ajuda;
            break;
        case Tecla::F2:
            if (m013 && c.fazConsult) r.acao = TAcao::ConsultaPreco;
            break;
        case Tecla::F3:
            if (c.modo == 0) r.acao = TAcao::BuscaNome;
            break;
        case Tecla::F4:
            if (c.modo == 0 && !c.codOperador.empty() && !c.nomOperador.empty()) r.acao = TAcao::ModuloVendas;
            break;
        case Tecla::F5:
            if (c.modo == 0) para(TAcao::Recebimentos, 2);
            break;
        case Tecla::F7:
            if (c.modo == 1 && !zero) para(TAcao::CancelaItem, 2);
            break;
        case Tecla::F8:
            if (c.modo == 1 && c.impComanda == "S") r.acao = TAcao::Comandas;
            break;
        case Tecla::F9:
            if (c.modo == 1 && zero && c.reimp != "N")
                r.acao = m.altSo() ? TAcao::ReimprimeEscolha : TAcao::Reimprime;
            break;
        case '2':
            if (m.ctrlSo() && c.modo == 1 && zero && c.imp2via == "S") r.acao = TAcao::SegundaVia;
            break;
        case Tecla::F10:
            if (m.altSo()) return para(TAcao::MenuOperacao, 3);
            if (c.modo == 1) {
                if (zero)
                    r.acao = TAcao::VoltaLivre;
                else if (c.totCup.Raw() > 0)
                    r.acao = TAcao::Pagamento;
            } else if (c.modo == 3) {
                r.acao = TAcao::Desbloqueia;
            }
            break;
        case Tecla::F11:
            if (m.altSo()) {
                if (c.modo == 0) return para(TAcao::MenuTecnico, 10);
            } else if (c.modo == 0 || c.modo == 1) {
                return para(TAcao::AbreGaveta);
            }
            break;
        case Tecla::F12:
            if (m.altSo()) {
                if ((c.modo == 0 || c.modo == 1) && c.temVendedor == "S") return para(TAcao::Vendedor);
            } else if (c.modo == 1) {
                r.acao = TAcao::Consumidor;
            }
            break;
        default:
            break;
    }
    // The last two rows see every key that got this far.
    if (tecla >= '1' && tecla <= '4' && m.altSo() && c.multiCx) r.caixa = tecla - '0';
    if (m.ctrlAlt() && c.modo == 1 && zero && c.dual) r.alternaDual = true;
    return r;
}

TTeclaCodigo TeclaCodigo(const std::string& texto, char c, int dec) {
    TTeclaCodigo r;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        r.tipo = TTeclaCodigo::Busca;
        r.caractere = c;
        return r;
    }
    if (c == '*') {
        if (!texto.empty()) r.tipo = TTeclaCodigo::Multiplica;
        return r;
    }
    if (c == '\b') {
        r.tipo = TTeclaCodigo::Aceita;
        r.caractere = c;
        return r;
    }
    if (int(texto.size()) >= kTamCodigo) return r;
    const auto virgula = texto.find(',');
    if (c == '.' || c == ',') {
        if (virgula == std::string::npos) {
            r.tipo = TTeclaCodigo::Aceita;
            r.caractere = ',';
        }
        return r;
    }
    if (c >= '0' && c <= '9') {
        if (virgula != std::string::npos && int(texto.size() - virgula - 1) >= dec) return r;
        r.tipo = TTeclaCodigo::Aceita;
        r.caractere = c;
    }
    return r;
}

std::optional<double> LeMultiplicador(const std::string& texto) {
    if (texto.empty()) return std::nullopt;
    std::string t;
    for (char ch : texto) {
        if (ch == ',')
            t += '.';
        else if ((ch >= '0' && ch <= '9') || ch == '.' || ch == '-')
            t += ch;
        else
            return std::nullopt;
    }
    char* fim = nullptr;
    double v = std::strtod(t.c_str(), &fim);
    if (fim == t.c_str() || *fim != '\0' || !std::isfinite(v)) return std::nullopt;
    v = std::fabs(v);
    return v == 0 ? 1.0 : v;
}

std::string TextoMultiplicador(double qtd) {
    const bool inteiro = std::floor(qtd) == qtd;
    return FormatFloat(inteiro ? "####0" : "####0.0###", qtd) + " X";
}

TIndicadores IndicadoresCaixa(bool multiCx, int caixa, const std::array<bool, 4>& comTrn) {
    TIndicadores r{};
    r.fill(TFiguraCaixa::Oculta);
    if (!multiCx || caixa <= 0) return r;
    for (int i = 0; i < 4; ++i) {
        if (i + 1 == caixa)
            r[i] = TFiguraCaixa::Atual;
        else if (comTrn[i])
            r[i] = TFiguraCaixa::Usado;
    }
    return r;
}

std::map<std::string, std::string> LinhasAjuda(const TContexto& c) {
    std::map<std::string, std::string> l;
    const bool zero = c.totCup.Raw() == 0;
    const bool comOperador = !c.nomOperador.empty();
    if (c.modo == 1 && zero) l["F1"] = "ALT-F1 Bloquear PDV";
    if ((c.modo == 0 || c.modo == 1 || c.modo == 3) && c.fazConsult) l["F2"] = "F2 - Consulta";
    if (c.modo == 0) l["F3"] = "F3 - Busca por Nome";
    if (c.modo == 0 && c.temVendedor == "S") l["AF12"] = "ALT - F12 Troca Vendedor";
    if (c.modo == 0 && comOperador) l["F4"] = "F4 - Módulo de Vendas";
    if (c.modo == 0 && comOperador) l["F5"] = "F5 - Módulo de Recebimentos";
    if (c.modo == 1 && !zero) l["F7"] = "F7 - Devolução de Ítem";
    if (c.modo == 1 && c.impComanda == "S") l["F8"] = "F8 - Importar Comandas";
    // Idle: how to reach the operation menu, where a new cashier opens the cash.
    if (c.modo == 0) l["F10"] = comOperador ? "ALT-F10 Menu de Operações" : "ALT-F10 Abrir Caixa (menu)";
    if (c.modo == 1 && zero) l["F10"] = "F10 - Módulo Central";
    if (c.modo == 1 && c.totCup.Raw() > 0) l["F10"] = "F10 - Pagamentos";
    if (c.modo == 3) l["F10"] = "F10 - Desbloquear PDV";
    if ((c.modo == 0 || c.modo == 1) && c.tipoGaveta != "SEM") l["F11"] = "F11 - Abrir Gaveta";
    if (c.modo == 1) l["F12"] = "F12 - Identificar Consumidor";
    return l;
}

bool DocumentoValido(const std::string& doc) { return ChkCpf(doc) || ChkCgc(doc); }

TContadorTick::Passo TContadorTick::Tick(bool erroRede, int tick, bool nfc) {
    Passo p;
    if (erroRede) {
        if (CNT_ERR_NET >= MAX_TMP_EM_ERRO_REDE) {
            CNT_ERR_NET = 0;
            p.comunicar = true;
        }
        ++CNT_ERR_NET;
    } else {
        if (ContaTick >= tick) {
            ContaTick = 0;
            p.comunicar = true;
        }
        ++ContaTick;
    }
    // An NFC-e issued offline must reach SEFAZ within the legal deadline whatever happens
    // to the back office or to the transfer program: this count runs on every tick, the
    // network icon up or not.
    if (nfc) {
        if (ContaNFC >= tick / 2) {
            ContaNFC = 0;
            p.contingencia = true;
        }
        ++ContaNFC;
    }
    return p;
}

}  // namespace RegrasMain
