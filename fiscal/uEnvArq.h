#pragma once
// The state invoice programme (NFP) files of fiscal-printer days: the day's CAT 52 file
// made by the fiscal printer, read back, sent by FTP to the maker's file server and
// registered in the back office's remote table cdarq000.
//
// A day moves through cdrez000: RezFec "S" (Z reduction) -> RezGer "S" (file made,
// RezArq and RezCRZ stored) -> RezFtp "S" (sent and registered). Each run picks up every
// day left behind, so a day whose file or upload failed is retried at the next run.
//
// Settings, section "NFP" of config.ini (never logged, never shown):
//   GERAR=S                  make and send the files after each Z reduction
//   SERVIDOR FTP, PORTA FTP (21), USUARIO FTP, SENHA FTP
//   FTPS=S                   explicit FTPS (AUTH TLS), refusing plain text; N: plain FTP
//   VERIFICAR CERTIFICADO=S  N: accept any server certificate (a self-signed one)
//   CA FTP                   CA bundle the server's certificate is checked against;
//                            empty = the system's
//   SERVIDOR BD, PORTA BD (3306), SOCKET BD (a local server), BANCO, USUARIO BD, SENHA BD
//   PASTA FABRICANTE         folder where a fiscal printer's own tool leaves its files;
//                            empty = none
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/Currency.h"
#include "common/DateTime.h"
#include "common/uStructs.h"
#include "fiscal/uDependenciasEcf.h"
#include "platform/ftp/FtpCliente.h"
#include "platform/remotedb/RemotoDb.h"

class TIniFile;
class IEcfDriver;
class TDMRem;

struct TConfigNfp {
    zorbal::ftp::TFtpConfig Ftp;
    zorbal::remotedb::TRemotoConfig Banco;
    std::string PastaFabricante;
};
TConfigNfp LeConfigNfp(const TIniFile& ini);

// The two CAT 52 records read back; fields by 1-based position of the line, cut short
// (never past the end) when the line is.
struct TE01 {
    int lin = 0;
    std::string tip;    // 1-3
    std::string FAB;    // 4-23
    std::string MF;     // 24
    std::string TIPO;   // 25-31
    std::string MARCA;  // 32-51
    std::string MODEL;  // 52-71
    std::string SB;     // 72-81
    std::string ex1;    // 82-95
    std::string ECF;    // 96-98
    std::string ex2;    // 99-166
    std::string CRZ;    // 116-121
};
struct TE02 {
    int lin = 0;
    std::string tip;   // 1-3
    std::string CNPJ;  // 45-58
    std::string CRO;   // 247-252
    Currency GT;       // 253-270, in cents
    std::string USU;   // 271-272
};
TE01 LoadE01(int lin, const std::string& linha);
TE02 LoadE02(int lin, const std::string& linha);

// Reads a CAT 52 file up to its first "E05" line: nome (file name), CNPJ (of the last E02,
// spaces trimmed), CRZ (of the last E01). A missing file answers the name alone.
TNFP DissecarNFP(const std::string& arquivo);
// The same over the file's text (what the fuzz target feeds).
TNFP DissecarNFPTexto(const std::string& nome, const std::string& texto);

// The day, month and year of a file name's three characters after the dot; false when
// they are not date codes of a real date.
bool DecodificaDataNFP(const std::string& nomeArquivo, int& dia, int& mes, int& ano);

// "/public_html/NFP/" + the file's CNPJ + "/" + file name.
std::string FTPNFPArq(const std::string& arquivo);

// ---- the upload window -------------------------------------------------------------------

// What the upload window shows: its label (labFaz), the bar (prgEnvia), itself.
class IArqEnvTela {
  public:
    virtual ~IArqEnvTela() = default;
    virtual void Rotulo(const std::string& texto) {}
    virtual void Mostra() {}
    virtual void Progresso(std::int64_t feito, std::int64_t total) {}
    virtual void Fecha() {}
};

class IArqEnv {
  public:
    virtual ~IArqEnv() = default;
    // Sends the local file to the remote path and registers it: true only when both were done.
    [[nodiscard]] virtual bool Enviar(const TNFP& nfp, int terminal, const std::string& local,
                                      const std::string& remoto) = 0;
    // Deletes a remote file: true when deleted or already absent.
    [[nodiscard]] virtual bool Delete(const std::string& remoto) = 0;
    // What the last failure was, for the log (holds no secret).
    virtual std::string UltimoErro() const { return {}; }
};
using IArqEnvPtr = std::unique_ptr<IArqEnv>;

// The upload logic, without a window: FTP client and remote data module. Made with the
// remote data module connected; a database that cannot be reached makes the constructor
// throw (nothing is sent that could not be registered).
class TArqEnv : public IArqEnv {
  public:
    // `op` lets the screen run while a file goes out.
    TArqEnv(const TConfigNfp& cfg, IOperador& op, IArqEnvTela* tela = nullptr);
    ~TArqEnv() override;
    [[nodiscard]] bool Enviar(const TNFP& nfp, int terminal, const std::string& local,
                              const std::string& remoto) override;
    [[nodiscard]] bool Delete(const std::string& remoto) override;
    std::string UltimoErro() const override { return FErro; }

  private:
    IArqEnvTela& tela();
    zorbal::ftp::TFtpCliente FFtp;
    std::unique_ptr<TDMRem> FDMRem;
    IOperador& FOp;
    IArqEnvTela* FTela;
    std::string FErro;
};

// Makes the upload window; the front end installs one with a window, the default makes
// TArqEnv without one. Throws when the window cannot be made.
using TFabricaArqEnv = std::function<IArqEnvPtr(const TConfigNfp&, IOperador&)>;
void DefineFabricaArqEnv(TFabricaArqEnv f);
IArqEnvPtr CriaArqEnv(const TConfigNfp& cfg, IOperador& op);

// ---- the day files -----------------------------------------------------------------------

struct TNfpContexto {
    // The operator, the transaction database, the clock and the installation root (folders
    // and the error log): the fiscal core's own.
    TDependenciasEcf Deps;
    IEcfDriver* Ecf = nullptr;
    std::string CodModelo;  // "MODELO" of section "ECF"
    std::string Serie;      // the printer's serial number
    int Terminal = 0;
    TConfigNfp Cfg;
};

class TNfp {
  public:
    explicit TNfp(TNfpContexto ctx) : C(std::move(ctx)) {}

    // The day's file in NFP/<year>/<month>/; its path, or empty when there is none.
    std::string GerarArquivoNFP(TDateTime data);
    // Makes the file of every closed day that has none, then sends what is pending:
    // 0, or 1 when a day's file could not be made or stored.
    [[nodiscard]] int FazNFP();
    // Makes the file of one date (sends nothing): 0 when it exists, 1 otherwise.
    [[nodiscard]] int FazNFPData(TDateTime data);
    // Sends every made and unsent day: "S", or "N" when the upload window could not be made.
    std::string FTPNFP();

    // The data of the last file read back.
    const TNFP& Nfp() const { return FNFP; }
    std::string RemotoUltimo() const { return FRemoto; }

  private:
    TNfpContexto C;
    TNFP FNFP;
    std::string FRemoto;
};
