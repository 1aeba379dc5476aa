#include "common/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "common/CodePage.h"
#include "common/FormatFloat.h"
#include "common/LogRotativo.h"
#include "common/Paths.h"

namespace {

std::string_view apara(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool iguaisSemCaso(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x != y) return false;
    }
    return true;
}

enum class Tipo { Outra, Secao, Chave };

struct Analisada {
    Tipo tipo = Tipo::Outra;
    std::string_view nome;   // section or key name
    std::string_view valor;  // key value, trimmed and unquoted
    size_t inicioValor = 0;  // offset of the value in the line (after '=' and blanks)
};

Analisada analisa(std::string_view linha) {
    Analisada a;
    std::string_view t = apara(linha);
    if (t.empty() || t.front() == ';') return a;
    if (t.front() == '[') {
        size_t f = t.find(']');
        a.tipo = Tipo::Secao;
        a.nome = apara(t.substr(1, f == std::string_view::npos ? std::string_view::npos : f - 1));
        return a;
    }
    size_t eq = linha.find('=');
    if (eq == std::string_view::npos) return a;
    a.nome = apara(linha.substr(0, eq));
    if (a.nome.empty()) return a;
    a.tipo = Tipo::Chave;
    size_t v = eq + 1;
    while (v < linha.size() && (linha[v] == ' ' || linha[v] == '\t')) ++v;
    a.inicioValor = v;
    std::string_view val = apara(linha.substr(v));
    if (val.size() >= 2 && (val.front() == '"' || val.front() == '\'') && val.back() == val.front())
        val = val.substr(1, val.size() - 2);
    a.valor = val;
    return a;
}

std::string semQuebras(std::string_view v) {
    std::string s(v);
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

void validaNome(std::string_view nome, const char* oque) {
    std::string_view t = apara(nome);
    if (t.empty() || nome.find_first_of("\r\n") != std::string_view::npos ||
        (std::string_view(oque) == "chave" &&
         (nome.find('=') != std::string_view::npos || t.front() == '[' || t.front() == ';')) ||
        (std::string_view(oque) == "seção" && nome.find(']') != std::string_view::npos))
        throw std::invalid_argument(std::string("Nome de ") + oque + " inválido no arquivo INI: '" +
                                    std::string(nome) + "'");
}

// Lines the reading ignores, each told once per process in log/config.log with
// its line number: a damaged file must not start the terminal silently, and a
// file read a thousand times a day must not fill the log.
void registraIgnoradas(const std::string& caminho,
                       const std::vector<std::pair<int, std::string>>& ignoradas) {
    static std::mutex m;
    static std::set<std::string> ditas;
    std::string texto;
    {
        std::lock_guard<std::mutex> trava(m);
        for (const auto& [n, motivo] : ignoradas)
            if (ditas.insert(caminho + "|" + std::to_string(n) + "|" + motivo).second)
                texto += FormatDateTime("dd-mm hh:nn:ss", Now()) + " " + caminho + " linha " +
                         std::to_string(n) + " ignorada: " + motivo + "\n";
    }
    if (texto.empty()) return;
    std::error_code ec;
    if (std::filesystem::is_directory(Caminhos::Log(), ec)) AnexaLog(Caminhos::Log() + "config.log", texto);
}

bool temControle(std::string_view t) {
    for (unsigned char c : t)
        if ((c < 0x20 && c != '\t') || c == 0x7F) return true;
    return t.find("\xEF\xBF\xBD") != std::string_view::npos;  // U+FFFD: bytes that were no text
}

}  // namespace

TIniFile::TIniFile(std::string caminho) : caminho_(std::move(caminho)) {}

void TIniFile::recarrega() const {
    struct stat st {};
    if (::stat(caminho_.c_str(), &st) != 0) {
        if (existe_ || tamanho_ != 0) {
            linhas_.clear();
            cod_ = Codificacao::Utf8;
        }
        existe_ = false;
        tamanho_ = 0;
        mtime_ = -1;
        return;
    }
    long long mt = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    if (existe_ && tamanho_ == (long long)st.st_size && mtime_ == mt &&
        inode_ == (unsigned long long)st.st_ino)
        return;

    std::ifstream f(caminho_, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    std::string bruto = ss.str();
    std::string texto;
    if (bruto.size() >= 3 && bruto.compare(0, 3, "\xEF\xBB\xBF") == 0 &&
        CodePage::Utf8Valido(std::string_view(bruto).substr(3))) {
        cod_ = Codificacao::Utf8Bom;
        texto = bruto.substr(3);
    } else if (CodePage::Utf8Valido(bruto)) {
        cod_ = Codificacao::Utf8;
        texto = std::move(bruto);
    } else {
        cod_ = Codificacao::Cp1252;
        texto = CodePage::Cp1252ParaUtf8(bruto, CodePage::Indefinidos::Preserva);
    }
    linhas_.clear();
    size_t i = 0;
    while (i < texto.size()) {
        size_t j = texto.find_first_of("\r\n", i);
        if (j == std::string::npos) {
            linhas_.push_back({texto.substr(i), ""});
            break;
        }
        std::string fim = (texto[j] == '\r' && j + 1 < texto.size() && texto[j + 1] == '\n')
                              ? "\r\n"
                              : std::string(1, texto[j]);
        linhas_.push_back({texto.substr(i, j - i), fim});
        i = j + fim.size();
    }
    std::vector<std::pair<int, std::string>> ignoradas;
    std::set<std::string> secoes;
    bool emSecao = false;
    for (size_t n = 0; n < linhas_.size(); ++n) {
        const std::string& l = linhas_[n].texto;
        const std::string_view t = apara(l);
        if (t.empty() || t.front() == ';') continue;
        const Analisada a = analisa(l);
        std::string motivo;
        if (temControle(l)) {
            motivo = "caracteres que não são texto";
        } else if (a.tipo == Tipo::Secao) {
            std::string nome(a.nome);
            for (char& c : nome)
                if (c >= 'a' && c <= 'z') c = char(c - 32);
            if (t.find(']') == std::string_view::npos)
                motivo = "seção sem \"]\"";
            else if (!secoes.insert(nome).second)
                motivo = "seção [" + nome + "] repetida, vale a primeira";
            emSecao = true;
        } else if (a.tipo == Tipo::Chave) {
            if (!emSecao) motivo = "chave fora de seção";
        } else {
            motivo = "sem \"=\"";
        }
        if (!motivo.empty()) ignoradas.emplace_back(int(n) + 1, motivo);
    }
    if (!ignoradas.empty()) registraIgnoradas(caminho_, ignoradas);
    existe_ = true;
    tamanho_ = (long long)st.st_size;
    mtime_ = mt;
    inode_ = (unsigned long long)st.st_ino;
}

std::string TIniFile::finalPadrao() const {
    for (const auto& l : linhas_)
        if (!l.fim.empty()) return l.fim;
    return "\n";
}

void TIniFile::grava() {
    std::string texto;
    for (const auto& l : linhas_) texto += l.texto + l.fim;
    std::string bruto;
    switch (cod_) {
        case Codificacao::Utf8:
            bruto = std::move(texto);
            break;
        case Codificacao::Utf8Bom:
            bruto = "\xEF\xBB\xBF" + texto;
            break;
        case Codificacao::Cp1252:
            bruto = CodePage::Utf8ParaCp1252(texto);
            break;
    }

    auto falha = [&](const std::string& onde) {
        return std::runtime_error("Não foi possível gravar " + caminho_ + ": " + onde + ": " +
                                  std::strerror(errno));
    };
    std::string tmp = caminho_ + ".XXXXXX";
    std::vector<char> nome(tmp.begin(), tmp.end());
    nome.push_back('\0');
    int fd = ::mkstemp(nome.data());
    if (fd < 0) throw falha("arquivo temporário");
    struct stat st {};
    mode_t modo;
    if (::stat(caminho_.c_str(), &st) == 0) {
        modo = st.st_mode & 07777;
    } else {
        mode_t um = ::umask(0);
        ::umask(um);
        modo = 0666 & ~um;
    }
    ::fchmod(fd, modo);
    size_t feito = 0;
    while (feito < bruto.size()) {
        ssize_t n = ::write(fd, bruto.data() + feito, bruto.size() - feito);
        if (n < 0) {
            if (errno == EINTR) continue;
            auto e = falha("escrita");
            ::close(fd);
            ::unlink(nome.data());
            throw e;
        }
        feito += size_t(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        auto e = falha("escrita");
        ::unlink(nome.data());
        throw e;
    }
    if (::rename(nome.data(), caminho_.c_str()) != 0) {
        auto e = falha("renomeação");
        ::unlink(nome.data());
        throw e;
    }
    // Take the new file's stamp so our own write is not read back needlessly.
    existe_ = false;
    recarrega();
}

int TIniFile::achaSecao(std::string_view secao) const {
    std::string_view s = apara(secao);
    for (size_t i = 0; i < linhas_.size(); ++i) {
        Analisada a = analisa(linhas_[i].texto);
        if (a.tipo == Tipo::Secao && iguaisSemCaso(a.nome, s)) return int(i);
    }
    return -1;
}

int TIniFile::fimSecao(int h) const {
    size_t i = size_t(h) + 1;
    for (; i < linhas_.size(); ++i)
        if (analisa(linhas_[i].texto).tipo == Tipo::Secao) break;
    return int(i);
}

int TIniFile::achaChave(int h, std::string_view chave) const {
    std::string_view c = apara(chave);
    int f = fimSecao(h);
    for (int i = h + 1; i < f; ++i) {
        Analisada a = analisa(linhas_[size_t(i)].texto);
        if (a.tipo == Tipo::Chave && iguaisSemCaso(a.nome, c)) return i;
    }
    return -1;
}

std::string TIniFile::ReadString(std::string_view secao, std::string_view chave,
                                 std::string_view padrao) const {
    std::lock_guard<std::mutex> lk(mutex_);
    recarrega();
    int h = achaSecao(secao);
    if (h < 0) return std::string(padrao);
    int k = achaChave(h, chave);
    if (k < 0) return std::string(padrao);
    return std::string(analisa(linhas_[size_t(k)].texto).valor);
}

int TIniFile::ReadInteger(std::string_view secao, std::string_view chave, int padrao) const {
    return StrToIntDef(ReadString(secao, chave, ""), padrao);
}

bool TIniFile::ReadBool(std::string_view secao, std::string_view chave, bool padrao) const {
    return ReadInteger(secao, chave, padrao ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(std::string_view secao, std::string_view chave, double padrao) const {
    return StrToFloatDef(ReadString(secao, chave, ""), padrao);
}

TDateTime TIniFile::ReadDate(std::string_view secao, std::string_view chave, TDateTime padrao) const {
    return StrToDateDef(ReadString(secao, chave, ""), padrao);
}

std::string TIniFile::ReadLetra(std::string_view secao, std::string_view chave,
                                std::string_view padrao) const {
    std::string v = ReadString(secao, chave, padrao);
    if (v.empty()) return "";
    unsigned char c = static_cast<unsigned char>(v[0]);
    if (c < 0x80) return std::string(1, (c >= 'a' && c <= 'z') ? char(c - 32) : char(c));
    // A multi-byte first character is kept whole.
    size_t n = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    return v.substr(0, n);
}

bool TIniFile::ReadFlag(std::string_view secao, std::string_view chave, std::string_view padrao) const {
    return ReadLetra(secao, chave, padrao) == "S";
}

void TIniFile::WriteString(std::string_view secao, std::string_view chave, std::string_view valor) {
    validaNome(secao, "seção");
    validaNome(chave, "chave");
    std::string v = semQuebras(valor);
    std::lock_guard<std::mutex> lk(mutex_);
    existe_ = false;  // always start from what is on disk
    recarrega();
    int h = achaSecao(secao);
    if (h >= 0) {
        int k = achaChave(h, chave);
        if (k >= 0) {
            Linha& l = linhas_[size_t(k)];
            Analisada a = analisa(l.texto);
            l.texto = l.texto.substr(0, a.inicioValor) + v;
        } else {
            int f = fimSecao(h);
            int depois = h;
            for (int i = h + 1; i < f; ++i)
                if (analisa(linhas_[size_t(i)].texto).tipo == Tipo::Chave) depois = i;
            std::string fim = finalPadrao();
            if (linhas_[size_t(depois)].fim.empty()) linhas_[size_t(depois)].fim = fim;
            linhas_.insert(linhas_.begin() + depois + 1, Linha{std::string(apara(chave)) + "=" + v, fim});
        }
    } else {
        std::string fim = finalPadrao();
        if (!linhas_.empty()) {
            if (linhas_.back().fim.empty()) linhas_.back().fim = fim;
            if (!apara(linhas_.back().texto).empty()) linhas_.push_back({"", fim});
        }
        linhas_.push_back({"[" + std::string(apara(secao)) + "]", fim});
        linhas_.push_back({std::string(apara(chave)) + "=" + v, fim});
    }
    grava();
}

void TIniFile::WriteInteger(std::string_view secao, std::string_view chave, int valor) {
    WriteString(secao, chave, std::to_string(valor));
}

void TIniFile::WriteBool(std::string_view secao, std::string_view chave, bool valor) {
    WriteString(secao, chave, valor ? "1" : "0");
}

void TIniFile::WriteFloat(std::string_view secao, std::string_view chave, double valor) {
    WriteString(secao, chave, FloatToStr(valor));
}

void TIniFile::WriteDate(std::string_view secao, std::string_view chave, TDateTime valor) {
    WriteString(secao, chave, DateToStr(valor));
}

void TIniFile::DeleteKey(std::string_view secao, std::string_view chave) {
    std::lock_guard<std::mutex> lk(mutex_);
    existe_ = false;
    recarrega();
    int h = achaSecao(secao);
    if (h < 0) return;
    int k = achaChave(h, chave);
    if (k < 0) return;
    // A last line without ending passes that state to the line before it.
    if (size_t(k) + 1 == linhas_.size() && linhas_[size_t(k)].fim.empty() && k > 0)
        linhas_[size_t(k) - 1].fim.clear();
    linhas_.erase(linhas_.begin() + k);
    grava();
}

void TIniFile::EraseSection(std::string_view secao) {
    std::lock_guard<std::mutex> lk(mutex_);
    existe_ = false;
    recarrega();
    int h = achaSecao(secao);
    if (h < 0) return;
    int f = fimSecao(h);
    if (size_t(f) == linhas_.size() && h > 0 && linhas_.back().fim.empty())
        linhas_[size_t(h) - 1].fim.clear();
    linhas_.erase(linhas_.begin() + h, linhas_.begin() + f);
    grava();
}

bool TIniFile::SectionExists(std::string_view secao) const {
    std::lock_guard<std::mutex> lk(mutex_);
    recarrega();
    return achaSecao(secao) >= 0;
}

bool TIniFile::ValueExists(std::string_view secao, std::string_view chave) const {
    std::lock_guard<std::mutex> lk(mutex_);
    recarrega();
    int h = achaSecao(secao);
    return h >= 0 && achaChave(h, chave) >= 0;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view secao) const {
    std::vector<std::string> out;
    for (auto& kv : ReadSectionValues(secao)) out.push_back(kv.first);
    return out;
}

std::vector<std::string> TIniFile::ReadSections() const {
    std::lock_guard<std::mutex> lk(mutex_);
    recarrega();
    std::vector<std::string> out;
    for (const auto& l : linhas_) {
        Analisada a = analisa(l.texto);
        if (a.tipo != Tipo::Secao) continue;
        bool ja = false;
        for (const auto& s : out) ja = ja || iguaisSemCaso(s, a.nome);
        if (!ja) out.emplace_back(a.nome);
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> TIniFile::ReadSectionValues(std::string_view secao) const {
    std::lock_guard<std::mutex> lk(mutex_);
    recarrega();
    std::vector<std::pair<std::string, std::string>> out;
    int h = achaSecao(secao);
    if (h < 0) return out;
    int f = fimSecao(h);
    for (int i = h + 1; i < f; ++i) {
        Analisada a = analisa(linhas_[size_t(i)].texto);
        if (a.tipo != Tipo::Chave) continue;
        bool ja = false;
        for (const auto& kv : out) ja = ja || iguaisSemCaso(kv.first, a.nome);
        if (!ja) out.emplace_back(std::string(a.nome), std::string(a.valor));
    }
    return out;
}
