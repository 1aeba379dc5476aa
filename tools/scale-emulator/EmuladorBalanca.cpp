/*
 * Emulates a serial scale on a pseudo-terminal: Inicia opens the pty master, keeps the slave open
 * and starts a thread running Laco, which polls the master and a stop pipe. Bytes read from the
 * master collect in entrada_. Atende cuts each request out of it, takes the next script step (the
 * last one repeating) and turns it through Resposta into the protocol's frame, which Envia writes
 * back. An unplug or cut step sets desligado_ and closes the pty, which ends Laco's loop;
 * otherwise Para's byte on the pipe ends it. LeRoteiro and ProtocoloPorNome turn command-line text
 * into the script and protocol the constructor takes.
 */
#include "tools/scale-emulator/EmuladorBalanca.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace emuladorbalanca {

namespace {
// Control bytes of the ENQ/STX/ETX protocols (ASCII).
constexpr char ENQ = 0x05;
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char CR = 0x0D;
constexpr char LF = 0x0A;
// Weight request of the single-cable scanner-scale protocol.
constexpr const char* kMagellanPedido = "S11";

// Bytes no scale frame is made of: a noise burst, a torn frame, a stray DEL.
const std::string kLixoStxEtx = std::string("\xFF\x13") + STX + "12A4\x7F" + ETX;
const std::string kLixoLinha = std::string("\xFF\x13#P?S\x7F") + CR + LF;
const std::string kLixoMagellan = std::string("\xFFS1Z9") + CR;

// Each byte goes through unsigned char so bytes above 0x7F stay valid arguments for std::tolower.
// This lets protocol names and step names match in any case.
std::string Minusculo(std::string s) {
    for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The largest gram count that fits five digits: 99.999 kg passes, while 100 kg (100000 g) becomes
// an overload in Resposta.
constexpr long kCapacidadeGramas = 99999;

// Rounds to the nearest gram: 1.25 kg gives 1250, and 1.2504 kg gives 1250.4, which rounds to
// 1250.
long Gramas(double kg) { return std::lround(kg * 1000.0); }

}  // namespace

// Compares the lowered name, so "TOLEDO", "Toledo" and "toledo" all give Toledo.
EProtocolo ProtocoloPorNome(const std::string& nome) {
    const std::string n = Minusculo(nome);
    if (n == "toledo" || n == "lucastec" || n == "magna" || n == "digitron") return EProtocolo::Toledo;
    if (n == "filizola") return EProtocolo::Filizola;
    if (n == "toledo2180") return EProtocolo::Toledo2180;
    if (n == "urano" || n == "uranopop") return EProtocolo::Urano;
    if (n == "magellan") return EProtocolo::Magellan;
    throw std::invalid_argument("protocolo desconhecido: " + nome);
}

// Splits on commas, trims spaces, peels off an optional "*N" count and expands each step N times
// in place, so the result holds one entry per request. An empty text, a trailing comma or ",,"
// each leave an empty item and throw. For example, "0.030*2, unstable" gives 0.030, 0.030,
// unstable.
std::vector<TPasso> LeRoteiro(const std::string& texto) {
    std::vector<TPasso> passos;
    size_t ini = 0;
    // The <= lets the item after the final comma be read. The break at the bottom ends the loop
    // once an item reached the end of the text.
    while (ini <= texto.size()) {
        size_t fim = texto.find(',', ini);
        if (fim == std::string::npos) fim = texto.size();
        std::string item = texto.substr(ini, fim - ini);
        ini = fim + 1;
        item.erase(0, item.find_first_not_of(' '));
        // On an all-space item, find_first_not_of returns npos and the first erase clears it, so
        // the empty check below catches it.
        item.erase(item.find_last_not_of(' ') + 1);
        if (item.empty()) throw std::invalid_argument("passo vazio no roteiro: '" + texto + "'");

        int vezes = 1;
        if (const size_t x = item.find('*'); x != std::string::npos) {
            const std::string n = item.substr(x + 1);
            // The count must be one to four digits and at least 1, so N runs from 1 to 9999 and
            // stoi cannot overflow. "*", "*0" and "*-1" are rejected.
            if (n.empty() || n.size() > 4 || !std::all_of(n.begin(), n.end(), ::isdigit) || std::stoi(n) < 1)
                throw std::invalid_argument("repetição inválida: '" + item + "'");
            vezes = std::stoi(n);
            // Drops "*N" so the step name or weight is parsed on its own.
            item.erase(x);
        }
        TPasso p;
        const std::string nome = Minusculo(item);
        if (nome == "unstable")
            p.tipo = TPasso::Tipo::Instavel;
        else if (nome == "negative")
            p.tipo = TPasso::Tipo::Negativo;
        else if (nome == "overload")
            p.tipo = TPasso::Tipo::Sobrecarga;
        else if (nome == "silent")
            p.tipo = TPasso::Tipo::Silencio;
        else if (nome == "garbage")
            p.tipo = TPasso::Tipo::Lixo;
        else if (nome == "unplug")
            p.tipo = TPasso::Tipo::Desliga;
        else if (nome == "cut")
            p.tipo = TPasso::Tipo::Corta;
        else {
            // Anything that is not a keyword must parse whole as a number from 0 to 1000 kg. resto
            // left at the start means no digits, a non-NUL resto means trailing text such as
            // "1.2kg", and !(kg >= 0) also rejects NaN.
            char* resto = nullptr;
            p.kg = std::strtod(item.c_str(), &resto);
            if (resto == item.c_str() || *resto != '\0' || !(p.kg >= 0) || p.kg > 1000)
                throw std::invalid_argument("passo inválido: '" + item + "'");
        }
        passos.insert(passos.end(), size_t(vezes), p);
        if (fim == texto.size()) break;
    }
    return passos;
}

// An empty script is refused because Atende indexes roteiro_.size() - 1.
TEmuladorBalanca::TEmuladorBalanca(EProtocolo protocolo, std::vector<TPasso> roteiro)
    : protocolo_(protocolo), roteiro_(std::move(roteiro)) {
    if (roteiro_.empty()) throw std::invalid_argument("roteiro vazio");
}

// The thread is stopped and joined before the pty and pipe are closed, so Laco never polls or
// reads descriptors closed under it. If Inicia never ran, Para does nothing because the pipe is
// still -1.
TEmuladorBalanca::~TEmuladorBalanca() {
    Para();
    if (thread_.joinable()) thread_.join();
    FechaPty();
    for (int& fd : pipeParada_)
        if (fd >= 0) ::close(fd), fd = -1;
}

void TEmuladorBalanca::Inicia() {
    // The stop pipe comes first so Para has somewhere to write. O_CLOEXEC keeps these descriptors
    // out of child processes.
    if (::pipe2(pipeParada_, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    mestre_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (mestre_ < 0) throw std::runtime_error(std::string("posix_openpt: ") + std::strerror(errno));
    char nome[128];
    // grantpt and unlockpt must succeed before the slave can be opened. ptsname_r gives the path
    // that Escravo returns.
    if (::grantpt(mestre_) != 0 || ::unlockpt(mestre_) != 0 || ::ptsname_r(mestre_, nome, sizeof nome) != 0)
        throw std::runtime_error(std::string("pty: ") + std::strerror(errno));
    escravo_ = nome;
    // Held open so the line does not hang up each time the terminal closes it.
    escravoAberto_ = ::open(nome, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (escravoAberto_ < 0) throw std::runtime_error("abrir " + escravo_ + ": " + std::strerror(errno));
    // Raw mode stops the line discipline from echoing bytes written to the master back to it,
    // where an answer could be read as a request. It also stops it from translating CR/LF or
    // holding input until a newline.
    termios tio{};
    if (::tcgetattr(escravoAberto_, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(escravoAberto_, TCSANOW, &tio);
    }
    // The thread starts last, once every descriptor it polls is open.
    thread_ = std::thread([this] { Laco(); });
}

void TEmuladorBalanca::Para() {
    if (pipeParada_[1] >= 0) {
        const char c = 'x';
        [[maybe_unused]] auto n = ::write(pipeParada_[1], &c, 1);
    }
}

void TEmuladorBalanca::Aguarda() {
    if (thread_.joinable()) thread_.join();
}

void TEmuladorBalanca::FechaPty() {
    if (escravoAberto_ >= 0) ::close(escravoAberto_), escravoAberto_ = -1;
    if (mestre_ >= 0) ::close(mestre_), mestre_ = -1;
}

// Waits with no timeout on the master and the stop pipe. Any event on the pipe, or a poll error
// other than EINTR, ends the thread. Input goes to Atende at once, and the loop also ends after
// Atende sets desligado_.
void TEmuladorBalanca::Laco() {
    while (!desligado_) {
        pollfd fds[2] = {{mestre_, POLLIN, 0}, {pipeParada_[0], POLLIN, 0}};
        const int r = ::poll(fds, 2, -1);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 || fds[1].revents) return;
        if (fds[0].revents & POLLIN) {
            char buf[256];
            const ssize_t n = ::read(mestre_, buf, sizeof buf);
            if (n > 0) {
                entrada_.append(buf, size_t(n));
                Atende();
                continue;
            }
        }
        if (fds[0].revents & (POLLHUP | POLLERR)) {
            // Nobody holds the slave (cannot happen while we keep it open); do not spin.
            ::poll(nullptr, 0, 20);
        }
    }
}

// Serves every complete request in entrada_, one per pass: it strips the bytes up to and including
// the request, numbers it, picks the step and answers. Bytes before a request are dropped as
// noise.
void TEmuladorBalanca::Atende() {
    for (;;) {
        if (desligado_) return;
        if (protocolo_ == EProtocolo::Magellan) {
            const size_t p = entrada_.find(kMagellanPedido);
            if (p == std::string::npos) {
                // Keep a tail that may be the start of a request split across reads.
                if (entrada_.size() > 2) entrada_.erase(0, entrada_.size() - 2);
                return;
            }
            entrada_.erase(0, p + std::strlen(kMagellanPedido));
        } else {
            const size_t p = entrada_.find(ENQ);
            if (p == std::string::npos) {
                // ENQ is a single byte, so no request can be split across reads and the whole
                // buffer can go.
                entrada_.clear();
                return;
            }
            entrada_.erase(0, p + 1);
        }
        const int n = ++pedidos_;
        // proximo_ stops at the script's size, so min() keeps repeating the last step. With steps
        // 1.0 and silent, requests 1, 2 and 3 get 1.0, silent, silent.
        const TPasso passo = roteiro_[std::min(proximo_, roteiro_.size() - 1)];
        if (proximo_ < roteiro_.size()) ++proximo_;
        if (passo.tipo == TPasso::Tipo::Desliga || passo.tipo == TPasso::Tipo::Corta) {
            std::string metade;
            if (passo.tipo == TPasso::Tipo::Corta) {
                // The half comes from a 1.25 kg weight frame of the current protocol. For Toledo
                // that frame is STX "01250" ETX, 7 bytes, so 3 are sent.
                const std::string inteira = Resposta(TPasso{TPasso::Tipo::Peso, 1.25});
                metade = inteira.substr(0, inteira.size() / 2);
                Envia(metade);
                // Let the half reach the reader before the line drops.
                ::poll(nullptr, 0, 50);
            }
            // Desliga reports an empty answer and Corta reports the half it sent. Neither counts
            // in Respostas.
            if (aoPedido_) aoPedido_(n, metade);
            // Flag first: whoever sees the hang-up must also see Desligado().
            desligado_ = true;
            // Closing the master and the held slave hangs up the line for the reader. Laco then
            // leaves its loop because desligado_ is set.
            FechaPty();
            return;
        }
        const std::string resposta = Resposta(passo);
        if (aoPedido_) aoPedido_(n, resposta);
        // A silent step writes nothing and counts no answer, but the request is still numbered and
        // reported.
        if (resposta.empty()) continue;
        // poll with no descriptors serves as a sleep in milliseconds.
        if (atrasoMs_ > 0) ::poll(nullptr, 0, atrasoMs_);
        Envia(resposta);
        ++respostas_;
    }
}

// With a byte gap set, writes one byte at a time and sleeps between bytes, not after the last.
// Otherwise it writes the rest in one call and loops on short writes. EINTR retries the same
// write.
void TEmuladorBalanca::Envia(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const size_t lote = intervaloBytesMs_ > 0 ? 1 : bytes.size() - i;
        const ssize_t n = ::write(mestre_, bytes.data() + i, lote);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the terminal went away; the next request will tell
        i += size_t(n);
        if (intervaloBytesMs_ > 0 && i < bytes.size()) ::poll(nullptr, 0, intervaloBytesMs_);
    }
}

// Builds the frame for one step without sending it; Silencio yields an empty string. A weight
// beyond capacity becomes Sobrecarga before the protocol switch, so each protocol's own overload
// marker applies.
std::string TEmuladorBalanca::Resposta(const TPasso& pedido) const {
    using T = TPasso::Tipo;
    if (pedido.tipo == T::Silencio) return {};
    // The emulated scale's capacity is what five digits of grams hold; above it
    // every protocol reports an overload.
    TPasso passo = pedido;
    if (passo.tipo == T::Peso && Gramas(passo.kg) > kCapacidadeGramas) passo.tipo = T::Sobrecarga;
    char campo[64];
    switch (protocolo_) {
        case EProtocolo::Toledo:
        case EProtocolo::Filizola: {
            // Five characters of grams; a weight that does not fit is an overload.
            switch (passo.tipo) {
                case T::Instavel:
                    return std::string(1, STX) + "IIIII" + ETX;
                case T::Negativo:
                    return std::string(1, STX) + "NNNNN" + ETX;
                case T::Sobrecarga:
                    return std::string(1, STX) + "SSSSS" + ETX;
                case T::Lixo:
                    return kLixoStxEtx;
                default:
                    break;
            }
            // 1.25 kg gives "01250". Gramas is at most 99999 here, so the field never grows past
            // five digits.
            std::snprintf(campo, sizeof campo, "%05ld", Gramas(passo.kg));
            return std::string(1, STX) + campo + ETX;
        }
        case EProtocolo::Toledo2180: {
            switch (passo.tipo) {
                case T::Instavel:
                    return std::string(1, STX) + "IIIIII" + ETX;
                case T::Negativo:
                    return std::string(1, STX) + "NNNNNN" + ETX;
                case T::Sobrecarga:
                    return std::string(1, STX) + "SSSSSS" + ETX;
                case T::Lixo:
                    return kLixoStxEtx;
                default:
                    break;
            }
            // The gram count is split into kilograms and grams: 1250 gives "01.250" and 99999
            // gives "99.999".
            std::snprintf(campo, sizeof campo, "%02ld.%03ld", Gramas(passo.kg) / 1000,
                          Gramas(passo.kg) % 1000);
            return std::string(1, STX) + campo + ETX;
        }
        case EProtocolo::Urano: {
            // How a Urano scale shows motion and overload on the line is not known
            // here; the emulator sends marker fields as the Toledo frame has them.
            switch (passo.tipo) {
                case T::Instavel:
                    return std::string("IIIII") + CR + LF;
                case T::Negativo:
                    return std::string("PESO: -0,100 kg") + CR + LF;
                case T::Sobrecarga:
                    return std::string("SSSSS") + CR + LF;
                case T::Lixo:
                    return kLixoLinha;
                default:
                    break;
            }
            // Uses a comma as the decimal separator and does not pad the kilograms: 1250 gives
            // "PESO: 1,250 kg".
            std::snprintf(campo, sizeof campo, "PESO: %ld,%03ld kg", Gramas(passo.kg) / 1000,
                          Gramas(passo.kg) % 1000);
            return std::string(campo) + CR + LF;
        }
        case EProtocolo::Magellan: {
            switch (passo.tipo) {
                case T::Instavel:
                    return std::string("S141") + CR;
                case T::Sobrecarga:
                    return std::string("S142") + CR;
                case T::Negativo:
                    return std::string("S143") + CR;
                case T::Lixo:
                    return kLixoMagellan;
                default:
                    break;
            }
            // A zero weight gets its own status code instead of a weight field.
            if (Gramas(passo.kg) == 0) return std::string("S144") + CR;
            // 1250 gives "S1101250", followed by CR.
            std::snprintf(campo, sizeof campo, "S11%05ld", Gramas(passo.kg));
            return std::string(campo) + CR;
        }
    }
    // Reached only for a protocol value outside the listed cases. Atende treats the empty result
    // as silence.
    return {};
}

}  // namespace emuladorbalanca
