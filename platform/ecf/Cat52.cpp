#include "platform/ecf/Cat52.h"

#include <algorithm>
#include <cmath>

#include "platform/ecf/EcfDriver.h"

namespace ecf {

namespace {
constexpr const char* kAlfabetoData = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr const char* kComandoGeracao = "TDM";  // download of the detail memory
constexpr const char* kVersaoBiblioteca = "01.00.00";
// E01 field 18: the version of the file's layout, in the layout's own "nn.nn.nn" form
// (version 01.00.00, instituted by Ato COTEPE/ICMS 08/07).
constexpr const char* kVersaoLeiaute = "01.00.00";
constexpr const char* kSimboloMoeda = "R$";

// UTF-8 to plain ASCII: Portuguese letters lose their accents, anything else becomes '?'.
std::string ascii(const std::string& s) {
    static const struct {
        const char* de;
        char para;
    } mapa[] = {{"á", 'a'}, {"à", 'a'}, {"â", 'a'}, {"ã", 'a'}, {"ä", 'a'}, {"é", 'e'}, {"ê", 'e'},
                {"è", 'e'}, {"í", 'i'}, {"ì", 'i'}, {"î", 'i'}, {"ó", 'o'}, {"ô", 'o'}, {"õ", 'o'},
                {"ò", 'o'}, {"ö", 'o'}, {"ú", 'u'}, {"ù", 'u'}, {"ü", 'u'}, {"ç", 'c'}, {"ñ", 'n'},
                {"Á", 'A'}, {"À", 'A'}, {"Â", 'A'}, {"Ã", 'A'}, {"Ä", 'A'}, {"É", 'E'}, {"Ê", 'E'},
                {"È", 'E'}, {"Í", 'I'}, {"Ì", 'I'}, {"Î", 'I'}, {"Ó", 'O'}, {"Ô", 'O'}, {"Õ", 'O'},
                {"Ò", 'O'}, {"Ö", 'O'}, {"Ú", 'U'}, {"Ù", 'U'}, {"Ü", 'U'}, {"Ç", 'C'}, {"Ñ", 'N'},
                {"ª", 'a'}, {"º", 'o'}};
    std::string r;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            r += (c < 0x20 || c == 0x7F) ? ' ' : char(c);
            ++i;
            continue;
        }
        size_t n = (c >= 0xF0) ? 4 : (c >= 0xE0) ? 3 : (c >= 0xC0) ? 2 : 1;
        std::string ch = s.substr(i, n);
        char sub = '?';
        for (const auto& m : mapa)
            if (ch == m.de) sub = m.para;
        r += sub;
        i += n;
    }
    return r;
}

// Amounts in cents. The memory keeps discounts, surcharges and cancellations as positive
// magnitudes: a negative one is wrong data, which CampoN refuses instead of hiding the sign.
long long centavos(Currency v) { return v.Cents(); }

std::string dataDe(const std::string& ts) { return ts.size() >= 8 ? ts.substr(0, 8) : "00000000"; }
std::string horaDe(const std::string& ts) { return ts.size() >= 14 ? ts.substr(8, 6) : "000000"; }

}  // namespace

std::string CampoX(const std::string& texto, size_t n) {
    std::string a = ascii(texto);
    if (a.size() > n) a.resize(n);
    a.append(n - a.size(), ' ');
    return a;
}

ErroCampoCAT52::ErroCampoCAT52(std::string registro, std::string campo, long long valor, size_t tamanho)
    : EcfErro(
          "Arquivo CAT 52 recusado: " + (registro.empty() ? std::string() : "registro " + registro + ", ") +
          "campo " + (campo.empty() ? std::string("numérico") : campo) + " com " + std::to_string(valor) +
          (valor < 0 ? " (negativo)" : "") + " não cabe em " + std::to_string(tamanho) + " posições"),
      Registro(std::move(registro)),
      Campo(std::move(campo)),
      Valor(valor),
      Tamanho(tamanho) {}

std::string CampoN(long long valor, size_t n) {
    // The layout's numbers are unsigned and fixed-width: a value that does not fit is an
    // error in the data, never something to cut to size.
    std::string s = std::to_string(valor);
    if (valor < 0 || s.size() > n) throw ErroCampoCAT52({}, {}, valor, n);
    return std::string(n - s.size(), '0') + s;
}

Registro::Registro(std::string& saida, std::string tipo)
    : saida_(saida), tipo_(std::move(tipo)), linha_(tipo_) {}

Registro& Registro::X(const char*, const std::string& texto, size_t n) {
    linha_ += CampoX(texto, n);
    return *this;
}

Registro& Registro::N(const char* campo, long long valor, size_t n) {
    try {
        linha_ += CampoN(valor, n);
    } catch (const ErroCampoCAT52&) {
        throw ErroCampoCAT52(tipo_, campo, valor, n);
    }
    return *this;
}

void Registro::Fim() { saida_ += linha_ + "\r\n"; }

std::string SoDigitos(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c >= '0' && c <= '9') r += c;
    return r;
}

char CodigoDataCAT52(int v) {
    if (v < 1 || v > 35) throw EcfErro("Valor fora do código de data do arquivo: " + std::to_string(v));
    return kAlfabetoData[v - 1];
}

std::string NomeArquivoCAT52(const std::string& codModelo, const std::string& numSerie,
                             const std::string& data) {
    if (data.size() < 8) throw EcfErro("Data inválida: " + data);
    int ano = std::stoi(data.substr(0, 4)), mes = std::stoi(data.substr(4, 2)),
        dia = std::stoi(data.substr(6, 2));
    std::string serie = numSerie.size() > 5 ? numSerie.substr(numSerie.size() - 5) : numSerie;
    std::string nome = codModelo + serie + ".";
    nome += CodigoDataCAT52(dia);
    nome += CodigoDataCAT52(mes);
    nome += CodigoDataCAT52(ano - 2000);
    return nome;
}

std::string GeraCAT52(const MemoriaFiscal& mf, const std::vector<const ReducaoMF*>& reducoes,
                      const std::vector<DocumentoMF>& documentos) {
    int crzIni = 0, crzFim = 0;
    std::string dIni = "00000000", dFim = "00000000";
    if (!reducoes.empty()) {
        crzIni = reducoes.front()->CRZ;
        crzFim = reducoes.back()->CRZ;
        dIni = reducoes.front()->DataMovimento;
        dFim = reducoes.back()->DataMovimento;
    }
    const UsuarioMF& u = mf.Usuario;
    std::string out;
    // Every record from E02 on starts with the printer's serial, extra memory and model.
    auto reg = [&](const char* tipo) {
        Registro r(out, tipo);
        r.X("numero de fabricacao", mf.NumSerie, 20)
            .X("MF adicional", mf.MFAdicional, 1)
            .X("modelo", mf.Modelo, 20);
        return r;
    };

    // E01: the printer.
    Registro(out, "E01")
        .X("numero de fabricacao", mf.NumSerie, 20)
        .X("MF adicional", mf.MFAdicional, 1)
        .X("tipo", mf.Tipo, 7)
        .X("marca", mf.Marca, 20)
        .X("modelo", mf.Modelo, 20)
        .X("versao do SB", mf.VersaoSB, 10)
        .N("data do SB", std::atoll(dataDe(mf.DataHoraSB).c_str()), 8)
        .N("hora do SB", std::atoll(horaDe(mf.DataHoraSB).c_str()), 6)
        .N("numero do ECF", mf.NumECF == -9999 ? 0 : mf.NumECF, 3)
        .N("CNPJ", std::atoll(SoDigitos(u.CNPJ).c_str()), 14)
        .X("comando", kComandoGeracao, 3)
        .N("CRZ inicial", crzIni, 6)
        .N("CRZ final", crzFim, 6)
        .X("data inicial", dIni, 8)
        .X("data final", dFim, 8)
        .X("versao da biblioteca", kVersaoBiblioteca, 8)
        .X("versao do leiaute", kVersaoLeiaute, 15)
        .Fim();

    // E02: the current user.
    reg("E02")
        .X("CNPJ", SoDigitos(u.CNPJ), 14)
        .X("IE", u.IE, 14)
        .X("razao social", u.RazaoSocial, 40)
        .X("endereco", u.Endereco, 120)
        .X("data do cadastro", dataDe(u.DataHora), 8)
        .X("hora do cadastro", horaDe(u.DataHora), 6)
        .N("CRO", u.CRO, 6)
        .N("GT", centavos(u.GT), 18)
        .N("numero do usuario", u.Numero, 2)
        .Fim();

    // E03: the users before the current one, oldest first.
    for (const UsuarioMF& a : mf.UsuariosAnteriores) {
        reg("E03")
            .N("numero do usuario", a.Numero, 2)
            .X("CNPJ", SoDigitos(a.CNPJ), 14)
            .X("IE", a.IE, 14)
            .X("razao social", a.RazaoSocial, 40)
            .X("endereco", a.Endereco, 120)
            .X("data do cadastro", dataDe(a.DataHora), 8)
            .X("hora do cadastro", horaDe(a.DataHora), 6)
            .N("CRO", a.CRO, 6)
            .N("GT", centavos(a.GT), 18)
            .Fim();
    }

    // E04: the basic software recorded in the memory.
    reg("E04")
        .X("versao do SB", mf.VersaoSB, 10)
        .X("data do SB", dataDe(mf.DataHoraSB), 8)
        .X("hora do SB", horaDe(mf.DataHoraSB), 6)
        .Fim();

    // E06: the currency symbol, the same since the memory was made.
    reg("E06")
        .X("simbolo", kSimboloMoeda, 4)
        .X("data", dataDe(mf.DataHoraSB), 8)
        .X("hora", horaDe(mf.DataHoraSB), 6)
        .Fim();

    // E07: the versions of the basic software the memory recorded — the virtual printer's
    // never changed, so the one it was made with.
    reg("E07")
        .X("versao do SB", mf.VersaoSB, 10)
        .X("data do SB", dataDe(mf.DataHoraSB), 8)
        .X("hora do SB", horaDe(mf.DataHoraSB), 6)
        .Fim();

    // E09: the technical interventions the memory recorded — each user registration, with
    // the CRO it took.
    {
        std::vector<const UsuarioMF*> regs;
        for (const UsuarioMF& a : mf.UsuariosAnteriores) regs.push_back(&a);
        regs.push_back(&mf.Usuario);
        for (const UsuarioMF* a : regs) {
            if (a->CRO <= 0) continue;
            reg("E09")
                .N("CRO", a->CRO, 6)
                .X("data", dataDe(a->DataHora), 8)
                .X("hora", horaDe(a->DataHora), 6)
                .Fim();
        }
    }

    // E11: the counters and the grand total as the memory holds them now.
    {
        std::string quando = reducoes.empty() ? std::string() : reducoes.back()->DataHora;
        reg("E11")
            .N("CRZ", mf.CRZ, 6)
            .N("COO", mf.COO, 6)
            .N("CRO", mf.CRO, 6)
            .N("CCF", mf.CCF, 6)
            .N("GNF", mf.GNF, 6)
            .N("CRG", mf.CRG, 6)
            .N("CDC", mf.CDC, 6)
            .N("CFC", mf.CFC, 6)
            .N("GT", centavos(mf.GT), 18)
            .X("data da reducao", dataDe(quando), 8)
            .X("hora da reducao", horaDe(quando), 6)
            .Fim();
    }

    // E12 and E13: the reductions and their partial totals.
    for (const ReducaoMF* z : reducoes) {
        reg("E12")
            .N("numero do usuario", mf.Usuario.Numero, 2)
            .N("CRZ", z->CRZ, 6)
            .N("COO", z->COO, 6)
            .N("CRO", z->CRO, 6)
            .X("data do movimento", z->DataMovimento, 8)
            .X("data da reducao", dataDe(z->DataHora), 8)
            .X("hora da reducao", horaDe(z->DataHora), 6)
            .N("venda bruta", centavos(z->VendaBruta), 14)
            .X("incidencia de desconto ISSQN", "N", 1)
            .Fim();
    }
    for (const ReducaoMF* z : reducoes) {
        auto e13 = [&](const std::string& cod, Currency v) {
            reg("E13")
                .N("numero do usuario", mf.Usuario.Numero, 2)
                .N("CRZ", z->CRZ, 6)
                .X("totalizador", cod, 7)
                .N("valor acumulado", centavos(v), 13)
                .Fim();
        };
        for (const auto& [cod, v] : z->Parciais) e13(cod, v);
        e13("Can-T", z->CancelamentosICMS);
        e13("DT", z->DescontosICMS);
        e13("AT", z->AcrescimosICMS);
        if (!(z->CancelamentosISS.IsZero() && z->DescontosISS.IsZero() && z->AcrescimosISS.IsZero())) {
            e13("Can-S", z->CancelamentosISS);
            e13("DS", z->DescontosISS);
            e13("AS", z->AcrescimosISS);
        }
        Currency opnf;
        for (const auto& [cod, v] : z->NaoFiscais) opnf += v;
        e13("OPNF", opnf);
    }

    // E14, E15: the fiscal coupons and their lines.
    for (const auto& d : documentos) {
        if (d.Tipo != "CF") continue;
        const char* ordem = !d.DescontoSub.IsZero() ? "D" : !d.AcrescimoSub.IsZero() ? "A" : " ";
        reg("E14")
            .N("numero do usuario", mf.Usuario.Numero, 2)
            .N("CCF", d.CCF, 6)
            .N("COO", d.COO, 6)
            .X("data de inicio", dataDe(d.Inicio), 8)
            .N("subtotal", centavos(d.SomaItens()), 14)
            .N("desconto sobre subtotal", centavos(d.DescontoSub), 13)
            .X("tipo do desconto", "V", 1)
            .N("acrescimo sobre subtotal", centavos(d.AcrescimoSub), 13)
            .X("tipo do acrescimo", "V", 1)
            .N("valor total liquido", centavos(d.Total()), 14)
            .X("indicador de cancelamento", d.Cancelado ? "S" : "N", 1)
            .N("cancelamento de acrescimo", d.Cancelado ? centavos(d.AcrescimoSub) : 0, 13)
            .X("ordem de desconto e acrescimo", ordem, 1)
            .X("nome do adquirente", d.Nome, 40)
            .N("CPF/CNPJ do adquirente", std::atoll(SoDigitos(d.CPF).c_str()), 14)
            .Fim();
    }
    for (const auto& d : documentos) {
        if (d.Tipo != "CF") continue;
        for (const auto& it : d.Itens) {
            bool fracao = std::llround(it.Quantidade * 1000) % 1000 != 0;
            int casasQtd = fracao ? 3 : 0;
            long long qtd = std::llround(it.Quantidade * (fracao ? 1000 : 1));
            reg("E15")
                .N("numero do usuario", mf.Usuario.Numero, 2)
                .N("COO", d.COO, 6)
                .N("CCF", d.CCF, 6)
                .N("numero do item", it.Numero, 3)
                .X("codigo do produto", it.Codigo, 14)
                .X("descricao", it.Descricao, 100)
                .N("quantidade", qtd, 7)
                .X("unidade", it.Unidade, 3)
                .N("valor unitario", centavos(it.Unitario), 8)
                .N("desconto sobre item", centavos(it.Desconto), 8)
                .N("acrescimo sobre item", centavos(it.Acrescimo), 8)
                .N("valor total liquido", centavos(it.Liquido()), 14)
                .X("totalizador parcial", it.Totalizador, 7)
                .X("indicador de cancelamento", it.Cancelado ? "S" : "N", 1)
                .N("quantidade cancelada", it.Cancelado ? qtd : 0, 7)
                .N("valor cancelado", it.Cancelado ? centavos(it.Liquido()) : 0, 13)
                .N("cancelamento de acrescimo", it.Cancelado ? centavos(it.Acrescimo) : 0, 13)
                .X("IAT", "T", 1)
                .X("IPPT", "T", 1)
                .N("casas decimais da quantidade", casasQtd, 1)
                .N("casas decimais do valor unitario", 2, 1)
                .Fim();
        }
    }

    // E16: every other document of the day.
    for (const auto& d : documentos) {
        std::string den;
        if (d.Tipo == "CN")
            den = "CN";
        else if (d.Tipo == "NC")
            den = "NC";
        else if (d.Tipo == "CC")
            den = "CC";
        else if (d.Tipo == "RG" || d.Tipo == "LX" || d.Tipo == "MF")
            den = "RG";
        else if (d.Tipo == "RZ")
            den = "RZ";
        else if (d.Tipo == "CFC")
            den = "CF";
        else
            continue;
        int crz = 0;
        if (d.Tipo == "RZ")
            for (const ReducaoMF* z : reducoes)
                if (z->COO == d.COO) crz = z->CRZ;
        reg("E16")
            .N("numero do usuario", mf.Usuario.Numero, 2)
            .N("COO", d.COO, 6)
            .N("GNF", d.GNF, 6)
            .N("GRG", d.CRG, 6)
            .N("CDC", d.CDC, 6)
            .N("CRZ", crz, 6)
            .X("denominacao", den, 2)
            .X("data final", dataDe(d.Fim), 8)
            .X("hora final", horaDe(d.Fim), 6)
            .Fim();
    }

    // E21: the payments of coupons and non-fiscal vouchers.
    for (const auto& d : documentos) {
        if (d.Tipo != "CF" && d.Tipo != "CN") continue;
        for (const auto& p : d.Pagamentos) {
            reg("E21")
                .N("numero do usuario", mf.Usuario.Numero, 2)
                .N("COO", d.COO, 6)
                .N("CCF", d.CCF, 6)
                .N("GNF", d.GNF, 6)
                .X("meio de pagamento", p.Descricao, 15)
                .N("valor pago", centavos(p.Valor), 13)
                .X("indicador de estorno", d.Cancelado ? "S" : "N", 1)
                .N("valor estornado", d.Cancelado ? centavos(p.Valor) : 0, 13)
                .Fim();
        }
    }
    return out;
}

}  // namespace ecf
