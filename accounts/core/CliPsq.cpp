#include "accounts/core/CliPsq.h"

#include <cctype>

#include "common/Funcoes.h"

namespace {

// The stored CPF or CNPJ without its punctuation.
constexpr const char* kCpfSoDigitos =
    "replace(replace(replace(replace(CliCpf,'.',''),'-',''),'/',''),' ','')";

// A-Z, a-z, and the accented letters of Portuguese names (U+00C0..U+00FF in
// UTF-8, except the signs x and / of that block).
bool comecaComLetra(const std::string& s) {
    if (s.empty()) return false;
    const unsigned char c = static_cast<unsigned char>(s[0]);
    if (c < 0x80) return std::isalpha(c);
    if (c != 0xC3 || s.size() < 2) return false;
    const unsigned char d = static_cast<unsigned char>(s[1]);
    return d >= 0x80 && d <= 0xBF && d != 0x97 && d != 0xB7;
}

}  // namespace

TCliPsqBusca::TCliPsqBusca(TSQLiteConexaoPtr conexao)
    : qrCli(conexao ? std::move(conexao) : DM().dbPDV,
            {"select CliCod,CliNom,CliFan,CliEnd,CliBai,CliCpf,CliLim", "from cdcli000", ""}) {}

std::string TCliPsqBusca::EscapaLike(const std::string& texto) {
    std::string r;
    r.reserve(texto.size());
    for (char c : texto) {
        if (c == '%' || c == '_' || c == '\\') r += '\\';
        r += c;
    }
    return r;
}

std::string TCliPsqBusca::Corta(const std::string& texto, int n) {
    size_t i = 0;
    for (int k = 0; i < texto.size(); ++i) {
        if ((static_cast<unsigned char>(texto[i]) & 0xC0) != 0x80 && k++ == n) break;
    }
    return texto.substr(0, i);
}

std::string TCliPsqBusca::campoTexto() const { return mstQual == "N" ? "CliNom" : "CliFan"; }

void TCliPsqBusca::Fecha() {
    qrCli.Close();
    FAberta = false;
    FLinhas.clear();
}

void TCliPsqBusca::TextoMudou(const std::string& texto) {
    if (texto.empty()) {
        Fecha();
        return;
    }
    if (!comecaComLetra(texto)) return;
    busca("where " + campoTexto() + " like ? escape '\\'", {EscapaLike(texto) + "%"});
}

bool TCliPsqBusca::Enter(const std::string& texto) {
    if (texto.empty()) return busca("", {});
    if (comecaComLetra(texto))
        return busca("where " + campoTexto() + " like ? escape '\\'", {"%" + EscapaLike(texto) + "%"});
    if (PsqNumCli == "CPF") {
        // CPFs are stored as the back office sent them, punctuated or not: the
        // digits typed are looked for among the stored digits.
        const std::string digitos = SoNumero(texto);
        if (digitos.empty()) return busca("where CliCpf like ? escape '\\'", {"%" + EscapaLike(texto) + "%"});
        return busca("where " + std::string(kCpfSoDigitos) + " like ?", {"%" + digitos + "%"});
    }
    // Compared as the text typed: a code column compares it as a number when it
    // reads as one, so "0123" finds 123 and "12A" finds nothing.
    return busca("where CliCod=?", {texto});
}

bool TCliPsqBusca::busca(const std::string& condicao, Valores valores) {
    Fecha();
    qrCli.SQL[2] = condicao;
    qrCli.Params = std::move(valores);
    try {
        qrCli.Open();
    } catch (const std::exception&) {
        // A failed query leaves the grid empty; the search box keeps the focus.
        qrCli.Close();
        return false;
    }
    FAberta = true;
    const bool nome = mstQual == "N";
    for (qrCli.First(); !qrCli.Eof(); qrCli.Next()) {
        TCliPsqLinha l;
        l.CliCod = int(qrCli.FieldByName("CliCod").AsInteger());
        l.CliNom = qrCli.FieldByName("CliNom").AsString();
        l.CliFan = qrCli.FieldByName("CliFan").AsString();
        l.CliEnd = qrCli.FieldByName("CliEnd").AsString();
        l.CliBai = qrCli.FieldByName("CliBai").AsString();
        l.CliCpf = qrCli.FieldByName("CliCpf").AsString();
        l.CliLim = qrCli.FieldByName("CliLim").AsCurrency();
        l.CliPsq = Corta(nome ? l.CliNom : l.CliFan, kTamCliPsq);
        FLinhas.push_back(std::move(l));
    }
    qrCli.First();
    return !FLinhas.empty();
}
