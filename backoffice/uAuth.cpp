/*
 * Supplies the back office's address and credentials. LeCfgServidor fills a TCfgServidor from
 * section SERVER of an INI file, starting from built-in defaults. CfgServidor returns either that
 * reading of the installation's config.ini or whatever an installed source returns. UserPassAuth
 * copies user, password and protocol out of that result. The source is a mutex-guarded global that
 * CfgServidor copies under the lock and calls after releasing it, so a source may itself call
 * DefineFonteCfgServidor without deadlock.
 */
#include "backoffice/uAuth.h"

#include <mutex>

#include "common/IniFile.h"
#include "common/Paths.h"

namespace {
std::mutex gMutex;
std::function<TCfgServidor()> gFonte;
constexpr const char* kSecao = "SERVER";
}  // namespace

const char* UsuarioServicoPadrao() { return "RplRkkt"; }
const char* SenhaServicoPadrao() { return "*Kep402913@"; }

TCfgServidor LeCfgServidor(const std::string& arquivoIni) {
    TCfgServidor c;
    // Set before the try, so a file that throws on opening still yields the built-in credentials
    // rather than empty strings.
    c.Usuario = UsuarioServicoPadrao();
    c.Senha = SenhaServicoPadrao();
    try {
        TIniFile ini(arquivoIni);
        c.Primario = ini.ReadString(kSecao, "PRIMARIO", "LocalHost");
        c.Debug = ini.ReadString(kSecao, "DEBUG", "NAO");
        c.Usuario = ini.ReadString(kSecao, "USUARIO", UsuarioServicoPadrao());
        c.Senha = ini.ReadString(kSecao, "SENHA", SenhaServicoPadrao());
        c.Protocolo = ini.ReadString(kSecao, "PROTOCOLO", "http");
        std::string v = ini.ReadString(kSecao, "VERIFICA CERTIFICADO", "S");
        // Only a value starting with N or n turns verification off; empty, "S" or anything else
        // keeps it on, e.g. "nao" gives false and "Sim" gives true.
        c.VerificaCertificado = v.empty() || (v[0] != 'N' && v[0] != 'n');
        c.ArquivoCA = ini.ReadString(kSecao, "CERTIFICADO CA", "");
        const int porta = ini.ReadInteger(kSecao, "PORTA", kPortaServicos);
        // A port out of range (0, negative, 70000) keeps the struct's default.
        if (porta > 0 && porta < 65536) c.Porta = porta;
    } catch (...) {
        // An unreadable file counts as a missing one: the defaults apply.
    }
    return c;
}

TCfgServidor CfgServidor() {
    std::function<TCfgServidor()> f;
    {
        std::lock_guard<std::mutex> l(gMutex);
        f = gFonte;
    }
    return f ? f() : LeCfgServidor(Caminhos::ConfigIni());
}

void DefineFonteCfgServidor(std::function<TCfgServidor()> fonte) {
    std::lock_guard<std::mutex> l(gMutex);
    gFonte = std::move(fonte);
}

void UserPassAuth(std::string& user, std::string& pass, std::string& prot) {
    TCfgServidor c = CfgServidor();
    user = c.Usuario;
    pass = c.Senha;
    prot = c.Protocolo;
}
