/*
 * Reaches the back office through the service factory for two things: the server's clock and a
 * customer's account balance. InitTerm fetches the server's date-time text, and DataHoraServidor
 * parses it strictly into a local time point. PegaHoraServ either sets the workstation clock from
 * that time or, when the system already keeps the clock synchronised, stores the difference in two
 * process-wide atomics. DiferencaRelogioServidor reads those atomics and EsqueceDiferencaRelogio
 * resets them. PegaSaldoCliente takes a token, asks for the balance for today's date and releases
 * the token after the balance call.
 */
#include "backoffice/uDMServicos.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "backoffice/Token.h"
#include "backoffice/tavri.controller.servicos.factory.h"
#include "common/DateTime.h"
#include "common/LogRotativo.h"
#include "common/ports/ISistema.h"

int InitTerm(int filial, int pdv, std::string& dataHora) {
    try {
        // Each call builds a new factory and system service. A false Servidor() becomes an
        // EServico carrying the error and native texts, which the catch below wraps again with
        // "Erro de Conexão : ".
        auto sis = TControllerServicoFactory::New()->ServicoSistema();
        if (!sis->Servidor()) {
            std::string erro, native;
            sis->Servico().Erro(erro);
            sis->Servico().Native(native);
            throw EServico(erro + " - " + native);
        }
        sis->getServidor().getSrvDH(dataHora);
        return 0;
    } catch (const std::exception& e) {
        throw EServico("Erro de Conexão : " + std::string(e.what()));
    }
}

std::optional<std::chrono::system_clock::time_point> DataHoraServidor(const std::string& t) {
    // Only the first 14 characters must be digits; anything after them is ignored.
    if (t.size() < 14) return std::nullopt;
    for (size_t i = 0; i < 14; ++i)
        if (!std::isdigit((unsigned char)t[i])) return std::nullopt;
    auto n = [&](size_t p, size_t l) { return std::stoi(t.substr(p, l)); };
    // A year the clock cannot hold (its nanoseconds count from 1970 and overflow before
    // 1678 and after 2262) is no date-time of a server.
    if (const int ano = n(0, 4); ano < 1970 || ano > 2200) return std::nullopt;
    std::tm tm{};
    tm.tm_year = n(0, 4) - 1900;
    tm.tm_mon = n(4, 2) - 1;
    tm.tm_mday = n(6, 2);
    tm.tm_hour = n(8, 2);
    tm.tm_min = n(10, 2);
    tm.tm_sec = n(12, 2);
    // With -1, mktime decides whether daylight saving applies at that local time.
    tm.tm_isdst = -1;
    // mktime rewrites tm in place, so the requested fields are kept here. Day 31 of month 2 comes
    // back as a day of the next month, differs from pedido and is rejected.
    std::tm pedido = tm;
    std::time_t tt = std::mktime(&tm);
    // mktime quietly normalises 31/02 or 25:00; such a text is not a date-time.
    if (tt == std::time_t(-1) || tm.tm_year != pedido.tm_year || tm.tm_mon != pedido.tm_mon ||
        tm.tm_mday != pedido.tm_mday || tm.tm_hour != pedido.tm_hour || tm.tm_min != pedido.tm_min ||
        tm.tm_sec != pedido.tm_sec)
        return std::nullopt;
    return std::chrono::system_clock::from_time_t(tt);
}

namespace {
// PegaHoraServ writes these and DiferencaRelogioServidor reads them. gDiferencaLogada marks both
// that a difference exists and that the log line was written.
std::atomic<long long> gDiferencaRelogio{0};
std::atomic<bool> gDiferencaLogada{false};
}  // namespace

std::optional<long long> DiferencaRelogioServidor() {
    if (!gDiferencaLogada.load()) return std::nullopt;
    return gDiferencaRelogio.load();
}

void EsqueceDiferencaRelogio() {
    gDiferencaLogada = false;
    gDiferencaRelogio = 0;
}

int PegaHoraServ(int filial, int pdv, ISistema& sistema, const TPastas& pastas, std::string* erro) {
    try {
        std::string dh;
        if (InitTerm(filial, pdv, dh) < 0) return -1;
        auto quando = DataHoraServidor(dh);
        if (!quando) throw EServico("'" + dh + "' não é uma data e hora válida");
        if (sistema.RelogioSincronizado()) {
            // The system's time service keeps the clock: setting it from the back office would
            // fight it. The difference is kept, and logged once per run.
            const long long dif =
                std::chrono::duration_cast<std::chrono::seconds>(*quando - sistema.Agora()).count();
            // Overwritten on every synchronised call; a server 30 s ahead of the local clock gives
            // 30. exchange returns the old flag, so only the first call since start-up or since
            // EsqueceDiferencaRelogio writes to relogio.log.
            gDiferencaRelogio = dif;
            if (!gDiferencaLogada.exchange(true))
                AnexaLog(pastas.Log() + "relogio.log",
                         FormatDateTime("dd-mm hh:nn:ss", DeTimePoint(sistema.Agora())) +
                             " relógio sincronizado pelo sistema (NTP): " +
                             "não acertado pela retaguarda; diferença da retaguarda " + std::to_string(dif) +
                             " s\r\n");
            return 0;
        }
        sistema.AcertaRelogio(*quando);  // a refusal by the system is ignored
        return 0;
    } catch (const std::exception& e) {
        // Every failure, including an invalid date-time text, ends here with the clock untouched.
        if (erro) *erro = std::string(kMsgErroConsumindoServico) + " : " + e.what();
        return -1;
    }
}

int PegaSaldoCliente(int cliente, double& saldo, int filial, int pdv, const std::string& dspFiscal,
                     ISistema& sistema, std::string* erro) {
    std::string token;
    try {
        // A PegaToken failure gives -1 with saldo 0. An empty token returns 0 below and leaves
        // saldo as it was.
        token = PegaToken(filial, pdv, dspFiscal);
    } catch (const std::exception& e) {
        if (erro) *erro = e.what();
        saldo = 0;
        return -1;
    }
    if (token.empty()) return 0;

    // Today's date, taken from the system port's clock in local time, is sent as yyyymmdd.
    std::time_t agora = std::chrono::system_clock::to_time_t(sistema.Agora());
    std::tm tm{};
    localtime_r(&agora, &tm);
    char hoje[16];
    std::strftime(hoje, sizeof hoje, "%Y%m%d", &tm);

    auto cli = TControllerServicoFactory::New()->Clientes();
    bool ok;
    try {
        // Any exception from the chained call releases the token and then propagates unchanged.
        ok = cli->Token(token).Filial(filial).Cliente(cliente).Data(hoje).SaldoCC();
    } catch (...) {
        Deslogar(token);
        throw;
    }
    if (!ok) {
        std::string erro, native;
        cli->Servico().Erro(erro);
        cli->Servico().Native(native);
        Deslogar(token);
        saldo = 0;
        throw EServico(erro + " - " + native);
    }
    Currency c;
    cli->getSaldoCC(c);
    Deslogar(token);
    saldo = c.ToDouble();
    return 0;
}
