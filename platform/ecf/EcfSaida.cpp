#include "platform/ecf/EcfSaida.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/ecf/EcfDriver.h"

size_t EcfLargura(const std::string& utf8) {
    size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

EcfSaidaArquivo::EcfSaidaArquivo(std::string caminho, int colunas)
    : caminho_(std::move(caminho)), colunas_(colunas > 0 ? colunas : 48) {}

void EcfSaidaArquivo::grava(const std::string& linha) {
    std::lock_guard<std::mutex> lk(mutex_);
    // O_APPEND: each line lands whole at the end even if another process appends too.
    int fd = ::open(caminho_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        throw EcfErro("Não foi possível abrir a saída da impressora fiscal " + caminho_ + ": " +
                      std::strerror(errno));
    std::string s = linha + "\n";
    const char* p = s.data();
    size_t falta = s.size();
    while (falta > 0) {
        ssize_t w = ::write(fd, p, falta);
        if (w < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            throw EcfErro("Erro gravando a saída da impressora fiscal " + caminho_ + ": " + std::strerror(e));
        }
        p += w;
        falta -= size_t(w);
    }
    ::close(fd);
}

void EcfSaidaArquivo::Linha(const std::string& texto, EcfFormato formato) {
    if (formato.centralizado) {
        // A plain file cannot widen letters: expanded text is centred at its normal width.
        size_t w = EcfLargura(texto);
        size_t esq = w < size_t(colunas_) ? (size_t(colunas_) - w) / 2 : 0;
        grava(std::string(esq, ' ') + texto);
    } else {
        grava(texto);
    }
}

void EcfSaidaArquivo::Corta(bool parcial) { grava(parcial ? "[CORTE PARCIAL]" : "[CORTE TOTAL]"); }

void EcfSaidaArquivo::PulsoGaveta() { grava("[GAVETA]"); }
