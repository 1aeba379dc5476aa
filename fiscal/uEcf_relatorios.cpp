// TEcf: the fiscal printer's reports — X reading, fiscal memory reading, Z reduction
// (which also closes every shift of the day, in every fiscal mode) and the
// daylight-saving switch.
#include <filesystem>

#include "common/LibFuncs.h"
#include "common/ports/IOperador.h"
#include "common/ports/ISistema.h"
#include "fiscal/uEcf.h"
#include "fiscal/uEcf_inutiliza.h"
#include "store/SQLiteConexao.h"

namespace {

// The printer's refusal, as the operator sees it.
void avisaErroEcf(IOperador& op, const std::string& oque, const std::exception& e) {
    op.TfMessQPara(oque, e.what());
}

// The brand whose Z reduction takes no date-time.
constexpr const char* kMarcaZSemDataHora = "SWEDA";

}  // namespace

int TEcf::LeituraX() {
    if (TipoFiscal() != TDispositivo::Ecf) return 0;
    if (!_ecf) return 1;
    try {
        _ecf->LeituraX();
    } catch (const std::exception& e) {
        avisaErroEcf(Op(), "ERRO NA LEITURA X !!!", e);
        return 1;
    }
    return 0;
}

int TEcf::LeituraMemFiscal(TDateTime dti, TDateTime dtf, const std::string& tip, const std::string& arq) {
    if (TipoFiscal() != TDispositivo::Ecf) return 0;
    if (!_ecf) return -1;
    const bool simplificada = !tip.empty() && (tip[0] == 'S' || tip[0] == 's');
    const std::string ini = FormatDateTime("yyyymmdd", dti);
    const std::string fim = FormatDateTime("yyyymmdd", dtf);
    try {
        if (!arq.empty()) {
            _ecf->LeituraMemoriaFiscalSerial(ini, fim, arq, simplificada);
            if (!std::filesystem::exists(arq)) return -1;
        } else {
            _ecf->LeituraMemoriaFiscal(ini, fim, simplificada);
        }
    } catch (const std::exception& e) {
        avisaErroEcf(Op(), "ERRO NA LEITURA DA MEMORIA FISCAL !!!", e);
        return -1;
    }
    return 0;
}

int TEcf::ReducaoZ() {
    // To the fiscal device, as ToFisc does.
    if (!StrAllTrim(FImp.Fisc).empty()) {
        FImp.Antes = FImp.Atual;
        FImp.Atual = 1;
    }
    if (FOnLine == ModoOnLine::SoRegistros) FOnLine = FFOB = ModoOnLine::Reduzido;
    if (TipoFiscal() == TDispositivo::Ecf) {
        if (!_ecf) return 1;
        try {
            if (StrAllTrim(FImp.Fisc) == kMarcaZSemDataHora)
                _ecf->ReducaoZ();
            else
                _ecf->ReducaoZ(ParaTimePoint(Agora()));
        } catch (const std::exception& e) {
            avisaErroEcf(Op(), "ERRO NA REDUCAO Z !!!", e);
            return 1;
        }
    }
    // The day is closed: every shift ends with it. One transaction, so a crash leaves the
    // shifts either all open or all closed.
    const bool ok = GravaNoBanco("FECHAMENTO DO DIA", [](TSQLiteConexao& db) {
        db.Executa("update cdrez000 set RezFec=?", {"S"});
        db.Executa("delete from cdatv000");
        db.Executa("update cdsis000 set SisDHA=?,SisUsu=?,SisTrn=0", {"", ""});
    });
    if (!ok) return 1;
    // The NFC-e numbers the day left without a note are voided with it (uEcf_inutiliza.h): a
    // shop closes its day once, within the authority's deadline, with nobody to remember it.
    // A refusal is shown and logged there; the day stays closed whatever the answer.
    if (TipoFiscal() == TDispositivo::Nfce && FNFCServer == "LOCAL") {
        const nfce::TResInutilizacao inut = nfce::InutilizaNumerosSemUso(*this);
        if (!inut.erro.empty()) GravaLog(inut.erro);
    }
    FOper.niv = 0;
    FCodVendedor = FOper.cod;
    FNomVendedor = FOper.nom;
    // The day is reduced whatever happens to its file: a day whose file or upload fails
    // stays pending in cdrez000 and goes with the next run.
    if (FFazNFP == "S") (void)FazNFP();
    return 0;
}

int TEcf::MudaHorVerao() {
    if (TipoFiscal() != TDispositivo::Ecf) return 0;
    if (!_ecf) return 1;
    try {
        _ecf->MudaHorarioVerao();
    } catch (const std::exception& e) {
        avisaErroEcf(Op(), "ERRO MUDANDO HORARIO DE VERAO !!!", e);
        return 1;
    }
    return 0;
}

bool TEcf::HorVerao() {
    if (TipoAtual() != TDispositivo::Ecf || !_ecf) return false;
    try {
        return _ecf->HorarioVerao();
    } catch (const std::exception&) {
        return false;
    }
}
