#include "platform/ecf/Cat52.h"

#include <algorithm>
#include <cmath>

#include "platform/ecf/EcfDriver.h"

namespace ecf {

namespace {
constexpr const char* kAlfabetoData = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr const char* kComandoGeracao = "TDM";  // download of the detail memory
constexpr const char* kVersaoBiblioteca = "01.00.00";
constexpr const char* kVersaoLeiaute = "CAT52/07";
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

long long centavos(Currency v) { return v.Cents() < 0 ? -v.Cents() : v.Cents(); }

std::string dataDe(const std::string& ts) { return ts.size() >= 8 ? ts.substr(0, 8) : "00000000"; }
std::string horaDe(const std::string& ts) { return ts.size() >= 14 ? ts.substr(8, 6) : "000000"; }

// Identification every record after E01 starts with.
struct Ident {
    std::string fab, mf, modelo, usuario;
};

std::string e13Codigo(const std::string& cod) { return CampoX(cod, 7); }
}  // namespace

std::string CampoX(const std::string& texto, size_t n) {
    std::string a = ascii(texto);
    if (a.size() > n) a.resize(n);
    a.append(n - a.size(), ' ');
    return a;
}

std::string CampoN(long long valor, size_t n) {
    if (valor < 0) valor = 0;
    std::string s = std::to_string(valor);
    if (s.size() > n) s = s.substr(s.size() - n);
    return std::string(n - s.size(), '0') + s;
}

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
    const std::string fim = "\r\n";
    Ident id{CampoX(mf.NumSerie, 20), CampoX(mf.MFAdicional, 1), CampoX(mf.Modelo, 20),
             CampoN(mf.Usuario.Numero, 2)};
    std::string out;

    int crzIni = 0, crzFim = 0;
    std::string dIni = "00000000", dFim = "00000000";
    if (!reducoes.empty()) {
        crzIni = reducoes.front()->CRZ;
        crzFim = reducoes.back()->CRZ;
        dIni = reducoes.front()->DataMovimento;
        dFim = reducoes.back()->DataMovimento;
    }

    // E01: the printer.
    out += "E01" + id.fab + id.mf + CampoX(mf.Tipo, 7) + CampoX(mf.Marca, 20) + id.modelo +
           CampoX(mf.VersaoSB, 10) + CampoN(std::atoll(dataDe(mf.DataHoraSB).c_str()), 8) +
           CampoN(std::atoll(horaDe(mf.DataHoraSB).c_str()), 6) + CampoN(mf.NumECF < 0 ? 0 : mf.NumECF, 3) +
           CampoN(std::atoll(SoDigitos(mf.Usuario.CNPJ).c_str()), 14) + CampoX(kComandoGeracao, 3) +
           CampoN(crzIni, 6) + CampoN(crzFim, 6) + CampoX(dIni, 8) + CampoX(dFim, 8) +
           CampoX(kVersaoBiblioteca, 8) + CampoX(kVersaoLeiaute, 15) + fim;

    // E02: the current user.
    const UsuarioMF& u = mf.Usuario;
    out += "E02" + id.fab + id.mf + id.modelo + CampoX(SoDigitos(u.CNPJ), 14) + CampoX(u.IE, 14) +
           CampoX(u.RazaoSocial, 40) + CampoX(u.Endereco, 120) + CampoX(dataDe(u.DataHora), 8) +
           CampoX(horaDe(u.DataHora), 6) + CampoN(u.CRO, 6) + CampoN(centavos(u.GT), 18) +
           CampoN(u.Numero, 2) + fim;

    // E03: the users before the current one, oldest first.
    for (const UsuarioMF& a : mf.UsuariosAnteriores) {
        out += "E03" + id.fab + id.mf + id.modelo + CampoN(a.Numero, 2) + CampoX(SoDigitos(a.CNPJ), 14) +
               CampoX(a.IE, 14) + CampoX(a.RazaoSocial, 40) + CampoX(a.Endereco, 120) +
               CampoX(dataDe(a.DataHora), 8) + CampoX(horaDe(a.DataHora), 6) + CampoN(a.CRO, 6) +
               CampoN(centavos(a.GT), 18) + fim;
    }

    // E04: the basic software recorded in the memory.
    out += "E04" + id.fab + id.mf + id.modelo + CampoX(mf.VersaoSB, 10) + CampoX(dataDe(mf.DataHoraSB), 8) +
           CampoX(horaDe(mf.DataHoraSB), 6) + fim;

    // E06: the currency symbol, the same since the memory was made.
    out += "E06" + id.fab + id.mf + id.modelo + CampoX(kSimboloMoeda, 4) + CampoX(dataDe(mf.DataHoraSB), 8) +
           CampoX(horaDe(mf.DataHoraSB), 6) + fim;

    // E09: the technical interventions the memory recorded — each user registration, with
    // the CRO it took.
    {
        std::vector<const UsuarioMF*> regs;
        for (const UsuarioMF& a : mf.UsuariosAnteriores) regs.push_back(&a);
        regs.push_back(&mf.Usuario);
        for (const UsuarioMF* a : regs) {
            if (a->CRO <= 0) continue;
            out += "E09" + id.fab + id.mf + id.modelo + CampoN(a->CRO, 6) + CampoX(dataDe(a->DataHora), 8) +
                   CampoX(horaDe(a->DataHora), 6) + fim;
        }
    }

    // E11: the counters and the grand total as the memory holds them now.
    {
        std::string quando = reducoes.empty() ? std::string() : reducoes.back()->DataHora;
        out += "E11" + id.fab + id.mf + id.modelo + CampoN(mf.CRZ, 6) + CampoN(mf.COO, 6) +
               CampoN(mf.CRO, 6) + CampoN(mf.CCF, 6) + CampoN(mf.GNF, 6) + CampoN(mf.CRG, 6) +
               CampoN(mf.CDC, 6) + CampoN(mf.CFC, 6) + CampoN(centavos(mf.GT), 18) +
               CampoX(dataDe(quando), 8) + CampoX(horaDe(quando), 6) + fim;
    }

    // E12 and E13: the reductions and their partial totals.
    for (const ReducaoMF* z : reducoes) {
        out += "E12" + id.fab + id.mf + id.modelo + id.usuario + CampoN(z->CRZ, 6) + CampoN(z->COO, 6) +
               CampoN(z->CRO, 6) + CampoX(z->DataMovimento, 8) + CampoX(dataDe(z->DataHora), 8) +
               CampoX(horaDe(z->DataHora), 6) + CampoN(centavos(z->VendaBruta), 14) + "N" + fim;
    }
    for (const ReducaoMF* z : reducoes) {
        auto e13 = [&](const std::string& cod, Currency v) {
            out += "E13" + id.fab + id.mf + id.modelo + id.usuario + CampoN(z->CRZ, 6) + e13Codigo(cod) +
                   CampoN(centavos(v), 13) + fim;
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
        char ordem = !d.DescontoSub.IsZero() ? 'D' : !d.AcrescimoSub.IsZero() ? 'A' : ' ';
        out += "E14" + id.fab + id.mf + id.modelo + id.usuario + CampoN(d.CCF, 6) + CampoN(d.COO, 6) +
               CampoX(dataDe(d.Inicio), 8) + CampoN(centavos(d.SomaItens()), 14) +
               CampoN(centavos(d.DescontoSub), 13) + "V" + CampoN(centavos(d.AcrescimoSub), 13) + "V" +
               CampoN(centavos(d.Total()), 14) + (d.Cancelado ? "S" : "N") +
               CampoN(d.Cancelado ? centavos(d.AcrescimoSub) : 0, 13) + std::string(1, ordem) +
               CampoX(d.Nome, 40) + CampoN(std::atoll(SoDigitos(d.CPF).c_str()), 14) + fim;
    }
    for (const auto& d : documentos) {
        if (d.Tipo != "CF") continue;
        for (const auto& it : d.Itens) {
            bool fracao = std::llround(it.Quantidade * 1000) % 1000 != 0;
            int casasQtd = fracao ? 3 : 0;
            long long qtd = std::llround(it.Quantidade * (fracao ? 1000 : 1));
            out += "E15" + id.fab + id.mf + id.modelo + id.usuario + CampoN(d.COO, 6) + CampoN(d.CCF, 6) +
                   CampoN(it.Numero, 3) + CampoX(it.Codigo, 14) + CampoX(it.Descricao, 100) + CampoN(qtd, 7) +
                   CampoX(it.Unidade, 3) + CampoN(centavos(it.Unitario), 8) +
                   CampoN(centavos(it.Desconto), 8) + CampoN(centavos(it.Acrescimo), 8) +
                   CampoN(centavos(it.Liquido()), 14) + CampoX(it.Totalizador, 7) +
                   (it.Cancelado ? "S" : "N") + CampoN(it.Cancelado ? qtd : 0, 7) +
                   CampoN(it.Cancelado ? centavos(it.Liquido()) : 0, 13) +
                   CampoN(it.Cancelado ? centavos(it.Acrescimo) : 0, 13) + "T" + "T" + CampoN(casasQtd, 1) +
                   "2" + fim;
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
        out += "E16" + id.fab + id.mf + id.modelo + id.usuario + CampoN(d.COO, 6) + CampoN(d.GNF, 6) +
               CampoN(d.CRG, 6) + CampoN(d.CDC, 6) + CampoN(crz, 6) + den + CampoX(dataDe(d.Fim), 8) +
               CampoX(horaDe(d.Fim), 6) + fim;
    }

    // E21: the payments of coupons and non-fiscal vouchers.
    for (const auto& d : documentos) {
        if (d.Tipo != "CF" && d.Tipo != "CN") continue;
        for (const auto& p : d.Pagamentos) {
            out += "E21" + id.fab + id.mf + id.modelo + id.usuario + CampoN(d.COO, 6) + CampoN(d.CCF, 6) +
                   CampoN(d.GNF, 6) + CampoX(p.Descricao, 15) + CampoN(centavos(p.Valor), 13) +
                   (d.Cancelado ? "S" : "N") + CampoN(d.Cancelado ? centavos(p.Valor) : 0, 13) + fim;
        }
    }
    return out;
}

}  // namespace ecf
