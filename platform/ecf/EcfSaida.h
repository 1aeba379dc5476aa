#pragma once
// Where the virtual fiscal printer puts what it prints.
//
// A fiscal printer prints on its own paper; ours hands each printed line to this port. The
// default writes plain text to a file; the shop's ESC/POS printer can be plugged in behind the
// same three calls (text line with its attributes, paper cut, drawer pulse).
// Texts are UTF-8; the receiver converts them to its code page.
#include <memory>
#include <mutex>
#include <string>

struct EcfFormato {
    bool negrito = false;
    bool centralizado = false;
    bool expandido = false;  // double width
};

class IEcfSaida {
  public:
    virtual ~IEcfSaida() = default;
    virtual void Linha(const std::string& texto, EcfFormato formato = {}) = 0;
    virtual void Corta(bool parcial) = 0;
    virtual void PulsoGaveta() = 0;
    // End of a command's printing: a good moment to flush buffers.
    virtual void Descarrega() {}
};

using IEcfSaidaPtr = std::shared_ptr<IEcfSaida>;

// Appends plain text to a file, one printed line per text line. Centred lines are padded to the
// paper width; a cut and a drawer pulse are written as marker lines.
class EcfSaidaArquivo : public IEcfSaida {
  public:
    EcfSaidaArquivo(std::string caminho, int colunas = 48);
    void Linha(const std::string& texto, EcfFormato formato = {}) override;
    void Corta(bool parcial) override;
    void PulsoGaveta() override;
    const std::string& Caminho() const { return caminho_; }

  private:
    void grava(const std::string& linha);
    std::string caminho_;
    int colunas_;
    std::mutex mutex_;
};

// Characters of a UTF-8 text (not bytes), for padding and centring.
size_t EcfLargura(const std::string& utf8);
