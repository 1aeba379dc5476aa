/*
 * Reads the card dialog's three lists from cdcrt000: the administrators, then one administrator's
 * debit/credit kinds, then its brands of one kind. A failed query gives an empty list.
 */
#include "frontend/pagamento/core/uPegCrtDados.h"

#include "store/uDM.h"

namespace PegCrtDados {

std::vector<TItemCrt> Administradoras(TDM& dm) {
    std::vector<TItemCrt> r;
    if (!dm.FazConsult("select distinct CrtAdmCod,CrtAdmDsc from cdcrt000")) return r;
    // The loop walks the data module's shared qrConsult. The whole list is read before returning,
    // because the next query on the same module replaces those rows.
    for (auto& q = dm.qrConsult; !q.Eof(); q.Next())
        r.push_back({q.FieldByName("CrtAdmDsc").AsString(), int(q.FieldByName("CrtAdmCod").AsInteger())});
    return r;
}

std::vector<TItemCrt> Tipos(TDM& dm, int admCod) {
    std::vector<TItemCrt> r;
    if (!dm.FazConsult("select distinct CrtD_C from cdcrt000 where CrtAdmCod=? order by CrtD_C", {admCod}))
        return r;
    for (auto& q = dm.qrConsult; !q.Eof(); q.Next())
        r.push_back({q.FieldByName("CrtD_C").AsString() == "C" ? "CREDITO" : "DEBITO"});
    return r;
}

std::vector<TItemCrt> Bandeiras(TDM& dm, int admCod, const std::string& d_c) {
    std::vector<TItemCrt> r;
    if (!dm.FazConsult(
            "select CrtCod,CrtDsc,CrtMax,CrtTef from cdcrt000 where CrtAdmCod=?  and CrtD_C=? order by "
            "CrtDsc",
            {admCod, d_c}))
        return r;
    for (auto& q = dm.qrConsult; !q.Eof(); q.Next())
        r.push_back({q.FieldByName("CrtDsc").AsString(), int(q.FieldByName("CrtCod").AsInteger()),
                     int(q.FieldByName("CrtMax").AsInteger()), q.FieldByName("CrtTef").AsString()});
    return r;
}

}  // namespace PegCrtDados
