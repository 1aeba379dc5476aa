// TDMQuery: the data module's reusable query objects.
#include <cctype>
#include <stdexcept>

#include "store/EDatabaseError.h"
#include "store/uDM.h"

namespace {
std::string maiusculas(std::string s) {
    for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool caractereDeNome(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// The ':NAME' placeholders of a statement in order of first appearance, which
// is the order SQLite numbers them in. Quoted texts, quoted names and comments
// are skipped as SQLite's tokenizer skips them.
std::vector<std::string> nomesDosParametros(const std::string& s) {
    std::vector<std::string> nomes;
    size_t i = 0, n = s.size();
    auto pulaAte = [&](char fim) {
        ++i;
        while (i < n) {
            if (s[i] == fim) {
                if (fim != ']' && i + 1 < n && s[i + 1] == fim) {
                    i += 2;  // doubled quote inside
                    continue;
                }
                ++i;
                return;
            }
            ++i;
        }
    };
    while (i < n) {
        char c = s[i];
        if (c == '\'' || c == '"' || c == '`') {
            pulaAte(c);
        } else if (c == '[') {
            pulaAte(']');
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            size_t f = s.find("*/", i + 2);
            i = f == std::string::npos ? n : f + 2;
        } else if ((c == ':' || c == '@' || c == '$') && i + 1 < n && caractereDeNome(s[i + 1])) {
            size_t a = ++i;
            while (i < n && caractereDeNome(s[i])) ++i;
            std::string nome = maiusculas(s.substr(a, i - a));
            bool visto = false;
            for (const auto& x : nomes) visto = visto || x == nome;
            if (!visto) nomes.push_back(nome);
        } else {
            ++i;
        }
    }
    return nomes;
}
}  // namespace

TDMQuery::TDMQuery(TSQLiteConexaoPtr conexao, std::vector<std::string> linhas)
    : SQL(std::move(linhas)), FConexao(std::move(conexao)) {}

TDMQuery& TDMQuery::Texto(const std::string& sql) {
    Close();
    SQL = {sql};
    LimpaParams();
    return *this;
}

std::string TDMQuery::Texto() const {
    std::string s;
    for (size_t i = 0; i < SQL.size(); ++i) {
        if (i) s += '\n';
        s += SQL[i];
    }
    return s;
}

TDMQuery& TDMQuery::ParamByName(const std::string& nome, Valor v) {
    FNomeados[maiusculas(nome)] = std::move(v);
    return *this;
}

void TDMQuery::LimpaParams() {
    Params.clear();
    FNomeados.clear();
}

Valores TDMQuery::valoresDoTexto(const std::string& texto) const {
    if (FNomeados.empty()) return Params;
    Valores v;
    for (const auto& nome : nomesDosParametros(texto)) {
        auto it = FNomeados.find(nome);
        if (it == FNomeados.end()) throw EDatabaseError("parâmetro '" + nome + "' sem valor");
        v.push_back(it->second);
    }
    return v;
}

void TDMQuery::Open() {
    Close();
    std::string texto = Texto();
    FDados = FConexao->Consulta(texto, valoresDoTexto(texto));
}

void TDMQuery::ExecSQL() {
    Close();
    std::string texto = Texto();
    FConexao->Executa(texto, valoresDoTexto(texto));
    FAlteradas = FConexao->Alteradas();
}

void TDMQuery::Close() { FDados.reset(); }

void TDMQuery::Refresh() {
    // Keeps the cursor's row number where the new result allows it.
    size_t pos = FDados ? FDados->RecNo() : 0;
    Open();
    for (size_t i = 0; i < pos && !FDados->Eof(); ++i) FDados->Next();
}

bool TDMQuery::Eof() const { return !FDados || FDados->Eof(); }
void TDMQuery::First() {
    if (FDados) FDados->First();
}
void TDMQuery::Next() {
    if (FDados) FDados->Next();
}
int TDMQuery::RecordCount() const { return FDados ? FDados->RecordCount() : 0; }

const Valor& TDMQuery::FieldByName(const std::string& nome) const {
    if (!FDados) throw std::runtime_error("Consulta fechada: campo '" + nome + "'");
    return FDados->FieldByName(nome);
}

bool TDMQuery::HasField(const std::string& nome) const { return FDados && FDados->HasField(nome); }

TResultSetPtr TDMQuery::Dados() const { return FDados ? FDados : std::make_shared<TResultSet>(); }
