#pragma once
// TDMRem: the back office's remote database, used only to register the state invoice
// programme files sent by FTP (table cdarq000).
//
// Created and connected by the upload window, released with it. Server, database, user
// and password come from config.ini (section "NFP", see fiscal/uEnvArq.h), never from
// the code; statements are prepared with bound values.
#include <memory>
#include <string>
#include <vector>

#include "platform/remotedb/RemotoDb.h"

// One registration row of cdarq000.
struct TRegistroArq {
    std::string ArqCli;  // the taxpayer's CNPJ, as read from the file
    std::string ArqRef;  // "MMYYYY"
    int ArqEcf = 0;      // terminal
    std::string ArqCRZ;
    std::string ArqTip;  // "NFP"
    std::string ArqNom;  // file name
    std::string ArqDsc;
};

class TDMRem {
  public:
    explicit TDMRem(zorbal::remotedb::TRemotoConfig cfg);
    ~TDMRem();

    // Opens the connection when closed. False (and the connection closed) on any error;
    // UltimoErro tells what.
    [[nodiscard]] bool AbreRemoto();
    void Fecha();
    bool Conectado() const { return FDb.Conectado(); }

    // Runs one statement. False when the connection cannot be opened; a failed statement
    // raises std::runtime_error "Erro na operação : " + the server's message.
    [[nodiscard]] bool FazGeral(const std::string& sql,
                                const std::vector<zorbal::remotedb::TValorRemoto>& valores = {});
    // Runs one SELECT; empty when the connection cannot be opened; errors raise as FazGeral's.
    zorbal::remotedb::TConsultaRemota FazConsult(
        const std::string& sql, const std::vector<zorbal::remotedb::TValorRemoto>& valores = {});

    // The file's registration: the earlier row of the same CNPJ and file name removed and
    // the new one inserted, both or neither. False (nothing changed, UltimoErro set) on
    // any failure.
    [[nodiscard]] bool RegistraArquivo(const TRegistroArq& r);

    const std::string& UltimoErro() const { return FErro; }

  private:
    zorbal::remotedb::TRemotoDb FDb;
    std::string FErro;
};
