#pragma once
// A serial scale on a pseudo-terminal, for tests and demos.
//
// It opens a pty master (posix_openpt), keeps its slave open so the line stays up
// while the terminal opens and closes it, and answers each weight request with
// the next step of a script: a weight, unstable, negative, overload, silence,
// garbage bytes, or unplug (closes the pty as a pulled cable would, before or in
// the middle of an answer). After the
// last step the last one repeats, so a one-step script is a fixed weight.
//
// The protocol bytes here are written from the public protocol descriptions on
// their own, not shared with platform/scale, so a misreading on either side shows.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace emuladorbalanca {

enum class EProtocolo {
    Toledo,      // ENQ -> STX ddddd ETX (grams); IIIII / NNNNN / SSSSS
    Filizola,    // the same bytes as Toledo
    Toledo2180,  // ENQ -> STX dd.ddd ETX (a wider field); IIIIII / NNNNNN / SSSSSS
    Urano,       // ENQ -> "PESO: d,ddd kg" CR LF
    Magellan,    // "S11" -> "S11" ddddd CR; "S141" motion, "S142" over, "S143" under zero, "S144" zero
};

// "toledo", "filizola", "toledo2180", "urano", "magellan", and the other model
// names of the terminal: "uranopop" (as urano), "lucastec", "magna", "digitron"
// (as toledo). Any case. Throws std::invalid_argument for an unknown name.
EProtocolo ProtocoloPorNome(const std::string& nome);

struct TPasso {
    enum class Tipo { Peso, Instavel, Negativo, Sobrecarga, Silencio, Lixo, Desliga, Corta };
    Tipo tipo = Tipo::Peso;
    double kg = 0;
};

// A script as written on the command line: steps separated by ',', each a weight
// in kg ("1.250") or one of "unstable", "negative", "overload", "silent",
// "garbage", "unplug" (closes the pty instead of answering), "cut" (sends the
// first half of a 1,250 kg answer, then closes); "STEP*N" repeats a step N times. Throws
// std::invalid_argument.
std::vector<TPasso> LeRoteiro(const std::string& texto);

class TEmuladorBalanca {
  public:
    TEmuladorBalanca(EProtocolo protocolo, std::vector<TPasso> roteiro);
    // Stops the thread and closes the pty.
    ~TEmuladorBalanca();
    TEmuladorBalanca(const TEmuladorBalanca&) = delete;
    TEmuladorBalanca& operator=(const TEmuladorBalanca&) = delete;

    // Milliseconds between the bytes of an answer (0: all at once), to show that
    // the reader puts a frame back together.
    void IntervaloEntreBytes(int ms) { intervaloBytesMs_ = ms; }
    // Milliseconds to wait before each answer (a slow scale).
    void AtrasoResposta(int ms) { atrasoMs_ = ms; }
    // Called on the emulator's thread for each request with its number (from 1)
    // and the bytes sent back (empty: silent, unplug). Set before Inicia.
    void AoPedido(std::function<void(int, const std::string&)> fn) { aoPedido_ = std::move(fn); }

    // Opens the pty and starts answering on a thread. Throws std::runtime_error.
    void Inicia();
    // The slave device the terminal opens ("/dev/pts/N").
    const std::string& Escravo() const { return escravo_; }
    // Requests seen so far (silent and unplug steps included).
    int Pedidos() const { return pedidos_.load(); }
    // Answers written out in full so far.
    int Respostas() const { return respostas_.load(); }
    // True once an unplug step closed the pty.
    bool Desligado() const { return desligado_.load(); }
    // Blocks until the thread ends (unplugged, or Para from another thread).
    void Aguarda();
    // Asks the thread to stop (safe from a signal-free context, any thread).
    void Para();

  private:
    void Laco();
    void Atende();
    std::string Resposta(const TPasso& passo) const;
    void Envia(const std::string& bytes);
    void FechaPty();

    EProtocolo protocolo_;
    std::vector<TPasso> roteiro_;
    size_t proximo_ = 0;
    // Atomic: a test may change them while the emulator runs.
    std::atomic<int> intervaloBytesMs_{0};
    std::atomic<int> atrasoMs_{0};
    int mestre_ = -1;
    int escravoAberto_ = -1;
    int pipeParada_[2] = {-1, -1};
    std::string escravo_;
    std::string entrada_;
    std::atomic<int> pedidos_{0};
    std::atomic<int> respostas_{0};
    std::atomic<bool> desligado_{false};
    std::function<void(int, const std::string&)> aoPedido_;
    std::thread thread_;
};

}  // namespace emuladorbalanca
