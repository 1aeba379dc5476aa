// The NFP day files: naming, reading back, the pending days of cdrez000 and the upload.
#include "fiscal/uEnvArq.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "common/IniFile.h"
#include "common/LibFuncs.h"
#include "common/LogRotativo.h"
#include "common/Paths.h"
#include "common/ports/IOperador.h"
#include "platform/ecf/Cat52.h"
#include "platform/ecf/EcfDriver.h"
#include "store/SQLiteConexao.h"
#include "store/uDmRem.h"

namespace fs = std::filesystem;

namespace {

// Remote root of the uploads: each file goes to this folder plus its CNPJ plus "/" plus its name.
constexpr const char* kPastaRemota = "/public_html/NFP/";
// Stored as ArqTip of every row registered in the remote table.
constexpr const char* kTipoArquivo = "NFP";
// The model code some printers' own tools put in the name instead of the terminal's one.
constexpr const char* kModeloGenerico = "111";

// Left-pads the decimal text with '0' up to n characters and never cuts it: zeros(5, 2) gives
// "05", zeros(123, 2) stays "123".
std::string zeros(int v, int n) {
    std::string s = std::to_string(v);
    return s.size() >= size_t(n) ? s : std::string(n - s.size(), '0') + s;
}

// Last component of the path only, so the same name is used whether a full path or a bare name is
// given.
std::string nomeDe(const std::string& caminho) { return fs::path(caminho).filename().string(); }

// Every failure of this unit goes to the error log in the log folder, stamped with the
// dependencies' clock and prefixed "NFP: ".
void registraFalha(const TDependenciasEcf& d, const std::string& texto) {
    GravaLogErro(d.Pastas().Log(), DeTimePoint(d.Instante()), "NFP: " + texto);
}

// One row of cdrez000.
struct TDiaRez {
    // Each field is trimmed; RezDat is the yyyymmdd text that dataDe parses and that the updates
    // use as the row's key.
    std::string RezDat, RezArq, RezGer, RezFtp, RezFec, RezCRZ;
};

// Every day, by date; read whole before any work, so nothing the screen does while the
// upload pumps messages can move the cursor under us.
std::vector<TDiaRez> diasRez(const TDependenciasEcf& d) {
    // On any exception the rows read so far are dropped, so callers see no days at all rather than
    // part of them; the failure is only logged.
    std::vector<TDiaRez> r;
    try {
        const TSQLiteConexaoPtr db = d.Banco();
        auto q = db->Consulta(
            "select RezFil,RezDat,RezArq,RezGer,RezFtp,RezFec,RezCrz from cdrez000 order by RezDat");
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({StrAllTrim(q->FieldByName("RezDat").AsString()),
                         StrAllTrim(q->FieldByName("RezArq").AsString()),
                         StrAllTrim(q->FieldByName("RezGer").AsString()),
                         StrAllTrim(q->FieldByName("RezFtp").AsString()),
                         StrAllTrim(q->FieldByName("RezFec").AsString()),
                         StrAllTrim(q->FieldByName("RezCrz").AsString())});
    } catch (const std::exception& e) {
        registraFalha(d, std::string("lendo cdrez000: ") + e.what());
        // An empty list makes FazNFP and FTPNFP do nothing for the days, which stay pending in the
        // table for the next run.
        r.clear();
    }
    return r;
}

// One update of a day's row; false (logged) when the store refused it.
bool gravaDia(const TDependenciasEcf& d, const std::string& sql, const Valores& valores) {
    try {
        const TSQLiteConexaoPtr db = d.Banco();
        // The values bind to the statement's ? marks in order, so the order in each caller's list
        // must match its SQL.
        db->Executa(sql, valores);
        return true;
    } catch (const std::exception& e) {
        registraFalha(d, std::string("gravando cdrez000: ") + e.what());
        return false;
    }
}

// ok only for exactly eight digits forming a real date; the digit check runs first, so std::stoi
// never sees other text. A month of 13 fails TryEncodeDate and leaves ok false, with 0 returned.
TDateTime dataDe(const std::string& yyyymmdd, bool& ok) {
    TDateTime d = 0;
    ok = yyyymmdd.size() == 8 && yyyymmdd.find_first_not_of("0123456789") == std::string::npos &&
         TryEncodeDate(std::stoi(yyyymmdd.substr(0, 4)), std::stoi(yyyymmdd.substr(4, 2)),
                       std::stoi(yyyymmdd.substr(6, 2)), d);
    return d;
}

// Guards gFabrica; an empty gFabrica means CriaArqEnv builds a TArqEnv without a window.
std::mutex gFabricaMutex;
TFabricaArqEnv gFabrica;

}  // namespace

// ---- settings ------------------------------------------------------------------------------

TConfigNfp LeConfigNfp(const TIniFile& ini) {
    TConfigNfp c;
    c.Ftp.Host = StrAllTrim(ini.ReadString("NFP", "SERVIDOR FTP", ""));
    c.Ftp.Porta = ini.ReadInteger("NFP", "PORTA FTP", 21);
    // User and password are taken as read, without trimming, unlike host and database names.
    c.Ftp.Usuario = ini.ReadString("NFP", "USUARIO FTP", "");
    c.Ftp.Senha = ini.ReadString("NFP", "SENHA FTP", "");
    // TLS unless plain FTP is asked for by name: the password never crosses in the clear
    // on a server left at the default.
    c.Ftp.Tls = ini.ReadLetra("NFP", "FTPS", "S") != "N";
    // Any value other than "N", an empty one included, keeps certificate checking on.
    c.Ftp.VerificaCertificado = ini.ReadLetra("NFP", "VERIFICAR CERTIFICADO", "S") != "N";
    c.Ftp.CaCertificados = StrAllTrim(ini.ReadString("NFP", "CA FTP", ""));
    c.Banco.Servidor = StrAllTrim(ini.ReadString("NFP", "SERVIDOR BD", ""));
    c.Banco.Porta = ini.ReadInteger("NFP", "PORTA BD", 3306);
    c.Banco.Socket = StrAllTrim(ini.ReadString("NFP", "SOCKET BD", ""));
    c.Banco.Banco = StrAllTrim(ini.ReadString("NFP", "BANCO", ""));
    c.Banco.Usuario = ini.ReadString("NFP", "USUARIO BD", "");
    c.Banco.Senha = ini.ReadString("NFP", "SENHA BD", "");
    c.PastaFabricante = StrAllTrim(ini.ReadString("NFP", "PASTA FABRICANTE", ""));
    return c;
}

// The CNPJ comes from reading the file back, so the file must exist and hold an E02 record for the
// path to name its CNPJ's folder.
std::string FTPNFPArq(const std::string& arquivo) {
    return kPastaRemota + DissecarNFP(arquivo).CNPJ + "/" + nomeDe(arquivo);
}

// ---- the upload window's logic -------------------------------------------------------------

namespace {
// All its methods do nothing; it stands in for a missing window so Enviar and Delete call tela()
// without null checks.
IArqEnvTela gSemTela;
}

// The remote database is opened here; failure throws with its last error, so no TArqEnv exists
// that could send without being able to register.
TArqEnv::TArqEnv(const TConfigNfp& cfg, IOperador& op, IArqEnvTela* tela)
    : FFtp(cfg.Ftp), FDMRem(std::make_unique<TDMRem>(cfg.Banco)), FOp(op), FTela(tela) {
    if (!FDMRem->AbreRemoto()) throw std::runtime_error("banco remoto: " + FDMRem->UltimoErro());
}

TArqEnv::~TArqEnv() { FDMRem->Fecha(); }

// The window given at construction, or the do-nothing one when none was given.
IArqEnvTela& TArqEnv::tela() { return FTela ? *FTela : gSemTela; }

// Order: local file must exist, its name must carry a date code, the FTP upload must succeed, and
// only then is the row registered. Any step failing sets FErro and returns false.
bool TArqEnv::Enviar(const TNFP& nfp, int terminal, const std::string& local, const std::string& remoto) {
    FErro.clear();
    tela().Rotulo("Enviando Arquivo...");
    tela().Mostra();
    // Closes the window on every return below, the early ones included.
    struct Fecha {
        IArqEnvTela& t;
        ~Fecha() { t.Fecha(); }
    } fecha{tela()};

    if (!fs::exists(local)) {
        FErro = "arquivo não encontrado: " + local;
        return false;
    }
    const std::string nome = nomeDe(local);
    int dia = 0, mes = 0, ano = 0;
    if (!DecodificaDataNFP(nome, dia, mes, ano)) {
        // A name without a date code cannot be registered: sending it would leave an
        // orphan on the server.
        FErro = "nome de arquivo sem data: " + nome;
        return false;
    }
    // The callback always answers true, so the upload is never cancelled from here;
    // ProcessMessages keeps the screen alive while bytes go out.
    auto r = FFtp.Envia(local, remoto, [this](std::int64_t feito, std::int64_t total) {
        tela().Progresso(feito, total);
        FOp.ProcessMessages();
        return true;
    });
    if (!r.Ok) {
        FErro = "FTP: " + r.Erro;
        return false;
    }
    TRegistroArq reg;
    reg.ArqCli = nfp.CNPJ;
    // Month then year: mes 7 gives "07" followed by the four-digit year.
    reg.ArqRef = zeros(mes, 2) + zeros(ano, 4);
    reg.ArqEcf = terminal;
    reg.ArqCRZ = nfp.CRZ;
    reg.ArqTip = kTipoArquivo;
    reg.ArqNom = nome;
    reg.ArqDsc = "NFP dia " + zeros(dia, 2) + "-" + zeros(mes, 2) + "-" + zeros(ano, 4) + " - ECF " +
                 zeros(terminal, 2);
    // When registration fails the file is already on the server; false leaves the day unsent, so
    // FTPNFP sends and registers it again next run.
    if (!FDMRem->RegistraArquivo(reg)) {
        FErro = FDMRem->UltimoErro();
        return false;
    }
    return true;
}

// A remote file that is already absent counts as deleted.
bool TArqEnv::Delete(const std::string& remoto) {
    FErro.clear();
    tela().Rotulo("Excluindo Arquivo...");
    tela().Mostra();
    auto r = FFtp.Exclui(remoto);
    tela().Fecha();
    if (r.Ok || r.NaoExiste) return true;
    FErro = "FTP: " + r.Erro;
    return false;
}

void DefineFabricaArqEnv(TFabricaArqEnv f) {
    std::lock_guard<std::mutex> l(gFabricaMutex);
    gFabrica = std::move(f);
}

// The factory is copied under the lock and called outside it, so a slow factory does not hold the
// mutex and one that calls DefineFabricaArqEnv cannot deadlock.
IArqEnvPtr CriaArqEnv(const TConfigNfp& cfg, IOperador& op) {
    TFabricaArqEnv f;
    {
        std::lock_guard<std::mutex> l(gFabricaMutex);
        f = gFabrica;
    }
    if (f) return f(cfg, op);
    return std::make_unique<TArqEnv>(cfg, op);
}

// ---- the day files -------------------------------------------------------------------------

std::string TNfp::GerarArquivoNFP(TDateTime data) {
    int a = 0, m = 0, d = 0;
    DecodeDate(data, a, m, d);
    // Year and month without padding: month 3 gives ".../3/", not ".../03/".
    const std::string pasta = C.Deps.Pastas().NFP() + std::to_string(a) + "/" + std::to_string(m) + "/";
    std::error_code ec;
    // A failure here is ignored; it shows up as the file being absent at the end.
    fs::create_directories(pasta, ec);
    const std::string yyyymmdd = FormatDateTime("yyyymmdd", data);
    std::string esperado;
    try {
        // Without the expected name there is nothing to look for, so no file is reported.
        esperado = ecf::NomeArquivoCAT52(C.CodModelo, C.Serie, yyyymmdd);
    } catch (const std::exception& e) {
        registraFalha(C.Deps, std::string("nome do arquivo de ") + yyyymmdd + ": " + e.what());
        return {};
    }
    // The driver is optional; without it only the rename and the copy below can supply the file.
    if (C.Ecf) {
        try {
            (void)C.Ecf->ArquivoCAT52(yyyymmdd, pasta);
        } catch (const ecf::ErroCampoCAT52& e) {
            // A fiscal file with a wrong number is worse than none: nothing was written, the
            // day stays pending, and the operator learns why.
            // what() names the record, the field, the value and the field's width.
            registraFalha(C.Deps, std::string("arquivo de ") + yyyymmdd + ": " + e.what());
            C.Deps.Op().TfMessQPara("ARQUIVO FISCAL NÃO GERADO",
                                    "Registro " + e.Registro + ", campo " + e.Campo + " fora do leiaute");
        } catch (const std::exception& e) {
            registraFalha(C.Deps, std::string("arquivo de ") + yyyymmdd + ": " + e.what());
        }
    }
    // Whatever the driver did, the day's file may be there under the generic model code.
    if (esperado.size() > 3) {
        // The expected name with its first three characters replaced by the generic model code;
        // the size check above keeps substr(3) in range.
        const std::string generico = kModeloGenerico + esperado.substr(3);
        if (generico != esperado && fs::exists(pasta + generico, ec)) {
            fs::rename(pasta + generico, pasta + esperado, ec);
            if (ec) registraFalha(C.Deps, "renomeando " + generico + ": " + ec.message());
        }
    }
    // The maker's copy is written over whatever the driver or the rename left, so when present it
    // is the one used.
    if (!C.Cfg.PastaFabricante.empty()) {
        const fs::path doFabricante = fs::path(C.Cfg.PastaFabricante) / esperado;
        if (fs::exists(doFabricante, ec)) {
            fs::copy_file(doFabricante, pasta + esperado, fs::copy_options::overwrite_existing, ec);
            if (ec) registraFalha(C.Deps, "copiando " + doFabricante.string() + ": " + ec.message());
        }
    }
    // The path only when the expected file exists now; an error from exists also answers empty.
    return fs::exists(pasta + esperado, ec) ? pasta + esperado : std::string();
}

// Only closed days (RezFec "S") whose file is not yet made (RezGer "N") are worked on. A bad date
// or missing file sets 1 and leaves the day "N" for the next run.
int TNfp::FazNFP() {
    C.Deps.Op().TfMessNPara("Gerando Arquivos Fiscais",
                            "Não desligue o PDV ou o ECF até que o procedimento termine...", 0);
    int r = 0;
    for (const TDiaRez& dia : diasRez(C.Deps)) {
        if (dia.RezGer != "N" || dia.RezFec != "S") continue;
        bool ok = false;
        const TDateTime data = dataDe(dia.RezDat, ok);
        const std::string arq = ok ? GerarArquivoNFP(data) : std::string();
        if (arq.empty()) {
            r = 1;
            continue;
        }
        // Its CRZ goes into the row; FNFP keeps the last file read for Nfp().
        FNFP = DissecarNFP(arq);
        if (!gravaDia(C.Deps, "update cdrez000 set RezGer=?,RezArq=?,RezCRZ=? where RezDat=?",
                      {"S", arq, FNFP.CRZ, dia.RezDat}))
            r = 1;
        // Lets the screen run between days, since each can take the printer a while.
        C.Deps.Op().ProcessMessages();
    }
    (void)FTPNFP();  // also after an error: the days already made still go
    C.Deps.Op().TfMessNPara("", "", 1);
    return r;
}

// cdrez000 is neither read nor updated here.
int TNfp::FazNFPData(TDateTime data) {
    C.Deps.Op().TfMessNPara("Gerando Arquivos Fiscais",
                            "Não desligue o PDV ou o ECF até que o procedimento termine...", 0);
    const std::string arq = GerarArquivoNFP(data);
    C.Deps.Op().TfMessNPara("", "", 1);
    if (arq.empty()) return 1;
    FNFP = DissecarNFP(arq);
    // RemotoUltimo stays as before when the file has no CNPJ.
    if (!FNFP.CNPJ.empty()) FRemoto = FTPNFPArq(arq);
    return 0;
}

// Takes days made ("S") and unsent ("N"). The CRZ comes from the row, not the file. A failed day
// is logged and stays "N". "S" is returned even when some days failed.
std::string TNfp::FTPNFP() {
    IArqEnvPtr env;
    try {
        env = CriaArqEnv(C.Cfg, C.Deps.Op());
    } catch (const std::exception& e) {
        registraFalha(C.Deps, std::string("janela de envio: ") + e.what());
        return "N";
    }
    // A factory that answers null is treated like one that threw.
    if (!env) return "N";
    for (const TDiaRez& dia : diasRez(C.Deps)) {
        if (dia.RezGer != "S" || dia.RezFtp != "N") continue;
        TNFP lido = DissecarNFP(dia.RezArq);
        FNFP.CNPJ = lido.CNPJ;
        FNFP.CRZ = dia.RezCRZ;
        FNFP.nome = lido.nome;
        FRemoto = kPastaRemota + FNFP.CNPJ + "/" + lido.nome;
        if (env->Enviar(FNFP, C.Terminal, dia.RezArq, FRemoto)) {
            // A day sent but not marked stays "N", so the next run uploads and registers it again.
            if (!gravaDia(C.Deps, "update cdrez000 set RezFtp=? where RezDat=?", {"S", dia.RezDat}))
                registraFalha(C.Deps, "marcando " + dia.RezDat + " como enviado");
        } else {
            registraFalha(C.Deps, "enviando " + lido.nome + ": " + env->UltimoErro());
        }
    }
    return "S";
}
