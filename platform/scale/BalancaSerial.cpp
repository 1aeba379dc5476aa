/*
 * Drives a scale over a serial port. Ativar opens a TPortaSerial with the configured settings.
 * LePeso writes the protocol's request, then feeds the growing answer to the protocol until it
 * gives a reading, the deadline passes or the buffer outgrows a limit. Log adds time-stamped lines
 * to the device log when one is configured. A disconnection closes the port, so Ativo() turns
 * false until Ativar is called again.
 */
#include "platform/scale/BalancaSerial.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "common/LogRotativo.h"

namespace {
// A scale answers a few bytes; a longer stream without a frame in it is noise
// (wrong baud rate, a device that sends continuously) and is not kept growing.
constexpr size_t kRespostaMax = 512;

// Milliseconds left until `fim`, clamped to 0, which the read loop takes as the end of its wait.
int Restante(std::chrono::steady_clock::time_point fim) {
    const auto r =
        std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now());
    return r.count() > 0 ? int(r.count()) : 0;
}
}  // namespace

std::string BytesLegiveis(std::string_view bytes) {
    static const char* const kNomes[0x20] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                             "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                             "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                             "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    std::string s;
    for (unsigned char c : bytes) {
        // Control bytes index the 32-name table directly, for example byte 2 becomes "<STX>"; c is
        // below 0x20, so the index is in range.
        if (c < 0x20) {
            s += '<';
            s += kNomes[c];
            s += '>';
        } else if (c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", c);
            s += hex;
        } else {
            s += char(c);
        }
    }
    return s;
}

TBalancaSerial::TBalancaSerial(std::string modelo, IProtocoloBalancaPtr protocolo)
    : modelo_(std::move(modelo)), protocolo_(std::move(protocolo)) {}

TBalancaSerial::~TBalancaSerial() = default;

void TBalancaSerial::Ativar(const TConfigBalanca& cfg) {
    // The old port is closed before the new one opens, so a failed re-activation leaves the driver
    // inactive rather than still on the previous port.
    porta_.reset();
    // Stored before the open so that Log can write an open failure to the configured device log.
    cfg_ = cfg;
    TParamSerial param;
    param.baud = cfg.baud;
    param.bitsDados = cfg.bitsDados;
    param.paridade = cfg.paridade;
    param.bitsParada = cfg.bitsParada;
    param.fluxo = cfg.fluxo;
    const std::string caminho = CaminhoPorta(cfg.porta);
    try {
        porta_ = std::make_unique<TPortaSerial>(caminho, param);
    } catch (const ErroBalanca& e) {
        Log(std::string("ativar ") + modelo_ + " em " + caminho + ": " + e.what());
        throw;
    }
    Log("ativada " + modelo_ + " em " + caminho + " " + std::to_string(cfg.baud) + " bps");
}

void TBalancaSerial::Desativar() {
    if (porta_) Log("desativada");
    porta_.reset();
}

TLeitura TBalancaSerial::LePeso(int timeoutMs) {
    if (!porta_) throw ErroBalanca("balança " + modelo_ + " não está ativa");
    try {
        // An answer that came after the previous request timed out would be
        // taken for this one's.
        porta_->DescartaEntrada();
        const std::string pedido = protocolo_->Pedido();
        // The deadline is fixed before the write, so the write and all the reads share one budget:
        // with 500 ms and a write that takes 100 ms, about 400 ms remain for the answer.
        const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        porta_->Escreve(pedido, timeoutMs);

        std::string recebido;
        std::optional<TLeitura> leitura;
        while (!leitura) {
            const int resta = Restante(fim);
            if (resta <= 0) break;
            const std::string chegou = porta_->Le(resta);
            // Le returns empty only when its wait ran out, so silence ends the loop without
            // another poll.
            if (chegou.empty()) break;
            recebido += chegou;
            // The whole buffer is parsed again after each chunk, because a frame can arrive split
            // over several reads.
            leitura = protocolo_->Analisa(recebido);
            // After kRespostaMax bytes with no frame, the answer is declared invalid, which ends
            // the loop before the deadline.
            if (!leitura && recebido.size() > kRespostaMax) leitura = LeituraDeStatus(EStatusPeso::Invalida);
        }
        // No frame by the deadline: SemResposta when nothing came, Invalida when bytes came but
        // never formed a frame.
        if (!leitura)
            leitura = LeituraDeStatus(recebido.empty() ? EStatusPeso::SemResposta : EStatusPeso::Invalida);
        leitura->resposta = std::move(recebido);
        // Checked here so the log line is not formatted when there is no device log.
        if (!cfg_.arqLog.empty()) {
            char peso[32];
            std::snprintf(peso, sizeof peso, "%.3f", leitura->peso);
            Log("TX " + BytesLegiveis(pedido) + " RX " + BytesLegiveis(leitura->resposta) + " -> " +
                NomeStatus(leitura->status) + " " + peso);
        }
        return *leitura;
    } catch (const ErroBalancaDesconectada& e) {
        Log(e.what());
        porta_.reset();
        throw;
    }
}

void TBalancaSerial::Log(const std::string& linha) const {
    if (cfg_.arqLog.empty()) return;
    // The device log must never stop a sale: a log that cannot be written is skipped.
    const auto agora = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(agora);
    // Milliseconds within the second, taken from the same instant as the seconds so the stamp
    // stays consistent.
    const int ms =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(agora.time_since_epoch()).count() % 1000);
    std::tm tm{};
    // localtime_r fills this local tm instead of a shared static one.
    localtime_r(&t, &tm);
    char quando[40];
    std::strftime(quando, sizeof quando, "%d/%m/%Y %H:%M:%S", &tm);
    char comMs[48];
    // The stamp reads day/month/year hour:minute:second followed by three digits of milliseconds.
    std::snprintf(comMs, sizeof comMs, "%s.%03d", quando, ms);
    AnexaLog(cfg_.arqLog, std::string(comMs) + ' ' + linha + '\n');
}
