// docs/configuracao.md is the installer's reference of config.ini. This test keeps it
// true: it scans the terminal's sources for the keys they read and compares them with
// the document's tables. A key read but not documented, or documented but read by
// nothing, fails with its section and name.
//
// What the scan understands (anything else that reads config.ini fails the test with
// the file and line, so a new way of reading is never silently left out):
//  - TIniFile reads: ReadString, ReadInteger, ReadBool, ReadFloat, ReadDate, ReadLetra
//    and ReadFlag, with the section and key as string literals or as a constant of the
//    same file (`constexpr const char* kSecao = "SERVER";`);
//  - the few helpers that read a key they are given (kWrappers below), called with
//    literals;
//  - a function that reads the same keys from a section it is given (kRepassam below):
//    its reads count once for each section literal it is called with in that file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Folders of the terminal itself (tools/ and tests/ have config files of their own).
const char* const kPastas[] = {"app",    "common",     "platform", "store",   "entities",
                               "fiscal", "backoffice", "frontend", "accounts"};

// Helpers that read the key they are given: file, name, argument of the section, of the key.
struct Wrapper {
    const char* arquivo;
    const char* funcao;
    int argSecao, argChave;
};
const Wrapper kWrappers[] = {
    {"fiscal/uEcf_config.cpp", "nome", 1, 2},
    {"frontend/menus/core/uMenuCmd.cpp", "Config", 0, 1},
};

// Functions that read fixed keys from a section passed as argument `argSecao`.
struct Repassa {
    const char* arquivo;
    const char* funcao;
    int argSecao;
};
const Repassa kRepassam[] = {
    {"fiscal/uEcf_config.cpp", "LeImpressoraPos", 1},
};

const char* const kLeituras[] = {"ReadString", "ReadInteger", "ReadBool", "ReadFloat",
                                 "ReadDate",   "ReadLetra",   "ReadFlag"};

using Chave = std::pair<std::string, std::string>;  // section, key (upper case)

std::string maiusculas(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string le(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Comments blanked (strings kept, line breaks kept so line numbers stay right).
std::string semComentarios(const std::string& t) {
    std::string r = t;
    enum { Codigo, Linha, Bloco, Texto, Letra } e = Codigo;
    for (size_t i = 0; i < r.size(); ++i) {
        const char c = t[i], n = i + 1 < t.size() ? t[i + 1] : '\0';
        switch (e) {
            case Codigo:
                if (c == '/' && n == '/')
                    e = Linha, r[i] = ' ';
                else if (c == '/' && n == '*')
                    e = Bloco, r[i] = ' ';
                else if (c == '"')
                    e = Texto;
                else if (c == '\'')
                    e = Letra;
                break;
            case Linha:
                if (c == '\n')
                    e = Codigo;
                else
                    r[i] = ' ';
                break;
            case Bloco:
                if (c == '*' && n == '/')
                    r[i] = r[i + 1] = ' ', ++i, e = Codigo;
                else if (c != '\n')
                    r[i] = ' ';
                break;
            case Texto:
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    e = Codigo;
                break;
            case Letra:
                if (c == '\\')
                    ++i;
                else if (c == '\'')
                    e = Codigo;
                break;
        }
    }
    return r;
}

// The arguments of the call whose "(" is at `abre`, split at top-level commas.
std::vector<std::string> argumentos(const std::string& t, size_t abre) {
    std::vector<std::string> args;
    std::string atual;
    int nivel = 0;
    bool texto = false;
    for (size_t i = abre + 1; i < t.size(); ++i) {
        const char c = t[i];
        if (texto) {
            atual += c;
            if (c == '\\' && i + 1 < t.size())
                atual += t[++i];
            else if (c == '"')
                texto = false;
            continue;
        }
        if (c == '"') texto = true;
        if (c == '(' || c == '{' || c == '[') ++nivel;
        if (c == ')' || c == '}' || c == ']') {
            if (nivel == 0) {
                args.push_back(atual);
                return args;
            }
            --nivel;
        }
        if (c == ',' && nivel == 0) {
            args.push_back(atual);
            atual.clear();
            continue;
        }
        atual += c;
    }
    return args;
}

std::string apara(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

int linhaDe(const std::string& t, size_t pos) {
    return 1 + int(std::count(t.begin(), t.begin() + long(pos), '\n'));
}

// The function whose definition encloses `pos`: the last line before it that starts at
// column 0 with a name followed by "(" (the layout every source of the tree follows).
std::string funcaoEm(const std::string& t, size_t pos) {
    static const std::regex def(R"(^[A-Za-z][^\n;]*?\b(\w+)\s*\()");
    std::string nomeFuncao;
    size_t ini = 0;
    while (ini < pos) {
        size_t fim = t.find('\n', ini);
        if (fim == std::string::npos || fim > pos) fim = pos;
        std::smatch m;
        const std::string linha = t.substr(ini, fim - ini);
        if (std::regex_search(linha, m, def) && m.position(0) == 0 && linha.rfind("namespace", 0) != 0)
            nomeFuncao = m[1];
        ini = fim + 1;
    }
    return nomeFuncao;
}

struct Varredura {
    std::map<Chave, std::string> lidas;  // key -> first place it is read ("file:line")
    std::vector<std::string> obscuras;   // reads the scan cannot name
};

Varredura varre(const fs::path& raiz) {
    Varredura v;
    std::vector<fs::path> arquivos;
    for (const char* p : kPastas) {
        if (!fs::exists(raiz / p)) continue;
        for (const auto& e : fs::recursive_directory_iterator(raiz / p)) {
            const auto ext = e.path().extension();
            if (e.is_regular_file() && (ext == ".cpp" || ext == ".h")) arquivos.push_back(e.path());
        }
    }
    std::sort(arquivos.begin(), arquivos.end());
    static const std::regex literal(R"re(^"((?:[^"\\]|\\.)*)"$)re");
    static const std::regex constante(
        R"re(\b(?:constexpr|const)\b[^;=\n]*?\b(\w+)\s*(?:=|\{)\s*"([^"]*)")re");

    for (const auto& arq : arquivos) {
        const std::string rel = fs::relative(arq, raiz).generic_string();
        if (rel == "common/IniFile.cpp" || rel == "common/IniFile.h") continue;  // the reader itself
        const std::string t = semComentarios(le(arq));
        std::map<std::string, std::string> consts;
        for (std::sregex_iterator it(t.begin(), t.end(), constante), fim; it != fim; ++it)
            consts[(*it)[1]] = (*it)[2];
        auto valor = [&](const std::string& arg, std::string& out) {
            const std::string a = apara(arg);
            std::smatch m;
            if (std::regex_match(a, m, literal)) return out = m[1], true;
            if (auto c = consts.find(a); c != consts.end()) return out = c->second, true;
            return false;
        };
        // Sections this file hands to each section-forwarding function.
        std::map<std::string, std::vector<std::string>> repassadas;
        for (const auto& r : kRepassam) {
            if (rel != r.arquivo) continue;
            const std::regex chamada("\\b" + std::string(r.funcao) + "\\s*\\(");
            for (std::sregex_iterator it(t.begin(), t.end(), chamada), fim; it != fim; ++it) {
                const auto args = argumentos(t, size_t(it->position(0) + it->length(0) - 1));
                std::string s;
                if (int(args.size()) > r.argSecao && valor(args[size_t(r.argSecao)], s))
                    repassadas[r.funcao].push_back(s);
            }
        }
        auto examina = [&](const std::string& nomeChamada, int aSec, int aCh) {
            const std::regex chamada("\\b" + nomeChamada + "\\s*\\(");
            for (std::sregex_iterator it(t.begin(), t.end(), chamada), fim; it != fim; ++it) {
                const size_t pos = size_t(it->position(0));
                const auto args = argumentos(t, pos + size_t(it->length(0)) - 1);
                // The helper's own declaration or definition ("const char* secao") is no read.
                static const std::regex declaracao(R"(^(const\s+)?[\w:<>]+(\s*[&*]\s*|\s+)\w+$)");
                bool ehDeclaracao = false;
                for (const auto& a : args) ehDeclaracao |= std::regex_match(apara(a), declaracao);
                if (ehDeclaracao) continue;
                const std::string onde = rel + ":" + std::to_string(linhaDe(t, pos));
                if (int(args.size()) <= std::max(aSec, aCh)) continue;  // not a read of a key
                std::string sec, ch;
                const bool temSec = valor(args[size_t(aSec)], sec), temCh = valor(args[size_t(aCh)], ch);
                const std::string func = funcaoEm(t, pos);
                if (temCh && !temSec && repassadas.count(func)) {
                    for (const auto& s : repassadas[func])
                        v.lidas.emplace(Chave{maiusculas(s), maiusculas(ch)}, onde);
                    continue;
                }
                if (temSec && temCh) {
                    v.lidas.emplace(Chave{maiusculas(sec), maiusculas(ch)}, onde);
                    continue;
                }
                // The body of a helper listed in kWrappers reads what its callers name.
                bool corpoDeWrapper = false;
                for (const auto& w : kWrappers) corpoDeWrapper |= rel == w.arquivo && func == w.funcao;
                if (corpoDeWrapper) continue;
                v.obscuras.push_back(onde + ": " + nomeChamada + "(" + apara(args[size_t(aSec)]) + ", " +
                                     apara(args[size_t(aCh)]) + ", ...)");
            }
        };
        for (const char* l : kLeituras) examina(l, 0, 1);
        for (const auto& w : kWrappers)
            if (rel == w.arquivo) examina(w.funcao, w.argSecao, w.argChave);
    }
    return v;
}

struct Documento {
    std::map<Chave, int> chaves;     // key -> line of its row
    std::vector<std::string> erros;  // rows the reader could not place
};

// Sections are headings "## [NAME]"; keys are the first cell of a table row, in
// backquotes: "| `KEY` | ...".
Documento leDocumento(const fs::path& p) {
    Documento d;
    std::ifstream f(p);
    static const std::regex secao(R"(^#{2,3}\s*\[([^\]]+)\]\s*$)");
    static const std::regex outroTitulo(R"(^#{1,3}\s)");
    static const std::regex linhaChave(R"(^\|\s*`([^`]+)`\s*\|)");
    std::string linha, atual;
    int n = 0;
    while (std::getline(f, linha)) {
        ++n;
        std::smatch m;
        if (std::regex_match(linha, m, secao))
            atual = maiusculas(m[1]);
        else if (std::regex_search(linha, outroTitulo))
            atual.clear();
        else if (std::regex_search(linha, m, linhaChave)) {
            if (atual.empty())
                d.erros.push_back("line " + std::to_string(n) + ": key `" + std::string(m[1]) +
                                  "` outside a [SECTION] heading");
            else if (!d.chaves.emplace(Chave{atual, maiusculas(m[1])}, n).second)
                d.erros.push_back("line " + std::to_string(n) + ": [" + atual + "] " + std::string(m[1]) +
                                  " documented twice");
        }
    }
    return d;
}

TEST(DocConfig, CadaChaveLidaEstaDocumentadaECadaDocumentadaEhLida) {
    const fs::path raiz = ZORBAL_SOURCE_DIR;
    const fs::path docPath = raiz / "docs" / "configuracao.md";
    ASSERT_TRUE(fs::exists(docPath)) << docPath;
    const Varredura v = varre(raiz);
    const Documento d = leDocumento(docPath);

    for (const auto& o : v.obscuras)
        ADD_FAILURE()
            << "config.ini read whose section or key the scan cannot name (use literal names, or list the "
               "helper in tests/configuracao/test_doc_config.cpp): "
            << o;
    for (const auto& e : d.erros) ADD_FAILURE() << "docs/configuracao.md " << e;
    for (const auto& [k, onde] : v.lidas)
        if (!d.chaves.count(k))
            ADD_FAILURE() << "[" << k.first << "] " << k.second << " is read (" << onde
                          << ") but not documented in docs/configuracao.md";
    for (const auto& [k, linha] : d.chaves)
        if (!v.lidas.count(k))
            ADD_FAILURE() << "[" << k.first << "] " << k.second
                          << " is documented (docs/configuracao.md:" << linha
                          << ") but the terminal never reads it";
    // A scan that finds almost nothing has lost its way, not the sources their keys.
    EXPECT_GT(v.lidas.size(), 80u);
}

}  // namespace

// The operator's guide shows the screens' pictures; each one it names must exist in
// docs/screens (a renamed or dropped picture would leave a hole in the printed guide).
TEST(DocGuia, CadaFiguraDoGuiaExiste) {
    const fs::path docs = fs::path(ZORBAL_SOURCE_DIR) / "docs";
    std::ifstream f(docs / "guia-do-operador.md");
    ASSERT_TRUE(f.good());
    const std::string texto((std::istreambuf_iterator<char>(f)), {});
    const std::regex figura(R"(!\[[^\]]*\]\(([^)]+)\))");
    int n = 0;
    for (std::sregex_iterator it(texto.begin(), texto.end(), figura), fim; it != fim; ++it, ++n)
        EXPECT_TRUE(fs::exists(docs / (*it)[1].str())) << (*it)[1].str();
    EXPECT_GT(n, 10);
}
