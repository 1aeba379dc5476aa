#include "store/uDmRem.h"

#include <stdexcept>

using zorbal::remotedb::TRemotoErro;
using zorbal::remotedb::TValorRemoto;

TDMRem::TDMRem(zorbal::remotedb::TRemotoConfig cfg) : FDb(std::move(cfg)) {}

TDMRem::~TDMRem() { Fecha(); }

bool TDMRem::AbreRemoto() {
    try {
        FDb.Conecta();
        return true;
    } catch (const std::exception& e) {
        FErro = e.what();
        FDb.Desconecta();
        return false;
    }
}

void TDMRem::Fecha() { FDb.Desconecta(); }

bool TDMRem::FazGeral(const std::string& sql, const std::vector<TValorRemoto>& valores) {
    if (!AbreRemoto()) return false;
    try {
        FDb.Executa(sql, valores);
        return true;
    } catch (const TRemotoErro& e) {
        FErro = e.what();
        throw std::runtime_error(std::string("Erro na operação : ") + e.what());
    }
}

zorbal::remotedb::TConsultaRemota TDMRem::FazConsult(const std::string& sql,
                                                     const std::vector<TValorRemoto>& valores) {
    if (!AbreRemoto()) return {};
    try {
        return FDb.Consulta(sql, valores);
    } catch (const TRemotoErro& e) {
        FErro = e.what();
        throw std::runtime_error(std::string("Erro na operação : ") + e.what());
    }
}

bool TDMRem::RegistraArquivo(const TRegistroArq& r) {
    if (!AbreRemoto()) return false;
    try {
        FDb.Inicia();
        FDb.Executa("delete from cdarq000 where ArqCli=?   and ArqNom=?", {r.ArqCli, r.ArqNom});
        FDb.Executa(
            "insert into cdarq000 set  ArqCli=?,ArqRef=?,ArqEcf=?,ArqCRZ=?,ArqTip=?,ArqNom=?,ArqDsc=?",
            {r.ArqCli, r.ArqRef, std::to_string(r.ArqEcf), r.ArqCRZ, r.ArqTip, r.ArqNom, r.ArqDsc});
        FDb.Confirma();
        return true;
    } catch (const std::exception& e) {
        FErro = std::string("Erro na operação : ") + e.what();
        FDb.Desfaz();
        // A connection that failed mid-transaction is not reused.
        FDb.Desconecta();
        return false;
    }
}
