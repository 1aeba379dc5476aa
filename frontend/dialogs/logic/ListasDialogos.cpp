#include "frontend/dialogs/logic/ListasDialogos.h"

#include <set>

#include "store/uDM.h"

TMotivosCnc MotivosCancelamento(iControllerEntityMotivos& motivos, const std::string& pedirMotivo) {
    TMotivosCnc r;
    if (pedirMotivo == "S") {
        try {
            auto rs = motivos.Parametros().Cancel("S").Desconto("").EndParametros().Listar();
            for (rs->First(); !rs->Eof(); rs->Next())
                r.itens.push_back(
                    {int(rs->FieldByName("MotCod").AsInteger()), rs->FieldByName("MotDsc").AsString()});
        } catch (const std::exception&) {
            r.itens.clear();
        }
    }
    r.escolher = !r.itens.empty();
    if (!r.escolher) r.itens = {{0, kMotivoFixo}};
    return r;
}

std::vector<TLinhaTrn> ListaTransacoes(iControllerEntityCupons& cup, const std::string& dha,
                                       const std::string& modEcf, const std::string& operacao) {
    std::vector<TLinhaTrn> r;
    try {
        TCupomCabecalho filtro;
        filtro.DHA = dha;
        filtro.DspFiscal = modEcf;
        filtro.Operacao = operacao;
        auto rs = cup.Listar(filtro);
        std::set<int> vistas;
        for (rs->First(); !rs->Eof(); rs->Next()) {
            TLinhaTrn l;
            l.trn = int(rs->FieldByName("PagTrn").AsInteger());
            if (!vistas.insert(l.trn).second) continue;
            l.sta = rs->FieldByName("PagSta").AsString();
            l.hor = rs->FieldByName("PagHor").AsString();
            l.nom = rs->FieldByName("PagNom").AsString();
            l.tot = rs->FieldByName("PagTot").AsCurrency();
            r.push_back(std::move(l));
        }
    } catch (const std::exception&) {
        r.clear();
    }
    return r;
}

std::vector<TLinhaItem> ListaItens(iControllerEntityCupons& cup, int pdv, const std::string& dha, int trn) {
    std::vector<TLinhaItem> r;
    try {
        auto rs = cup.ListarItens(TChaveCupom{pdv, dha, trn});
        const bool temDsd = rs->HasField("CupDsd");
        for (rs->First(); !rs->Eof(); rs->Next()) {
            TLinhaItem l;
            l.seq = int(rs->FieldByName("CupSeq").AsInteger());
            l.qtd = rs->FieldByName("CupQtd").AsFloat();
            l.und = rs->FieldByName("CupUnd").AsString();
            l.dsc = rs->FieldByName("CupDsc").AsString();
            if (temDsd) l.dsd = rs->FieldByName("CupDsd").AsString();
            l.vnd = rs->FieldByName("CupVnd").AsCurrency();
            l.tot = rs->FieldByName("CupTot").AsCurrency();
            l.dev = rs->FieldByName("CupDev").AsString() == "S";
            r.push_back(std::move(l));
        }
    } catch (const std::exception&) {
        r.clear();
    }
    return r;
}

std::vector<TIdOper> ListaVendedores() {
    std::vector<TIdOper> r;
    try {
        DM().qrVen.Close();
        DM().AbreVendedores();
        auto rs = DM().qrVen.Dados();
        for (rs->First(); !rs->Eof(); rs->Next())
            r.push_back({rs->FieldByName("UsuCod").AsString(), rs->FieldByName("UsuNom").AsString(),
                         int(rs->FieldByName("UsuNiv").AsInteger())});
    } catch (const std::exception&) {
        r.clear();
    }
    return r;
}
