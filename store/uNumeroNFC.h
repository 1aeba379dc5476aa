#pragma once
// The one home of an NFC-e's number.
#include <string>

class TSQLiteConexao;

// The NFC-e number of the sale (stamp `dha`, transaction `trn`): the one it already holds
// in cdcup00c.PagCup, or the next one (ProximoNFC, store/TTransacao.h) written into the
// header with the transmission flag `trf` in the same database transaction. So a number
// once drawn stays with its sale, a retry reuses it, and no number is drawn twice or lost
// to a failed write. Only the given connection is used, so a document issued off the
// screen's thread shares none of the screen's query objects. Raises EDatabaseError on
// failure (nothing drawn then).
int NumeroNFCDaVenda(TSQLiteConexao& db, const std::string& dha, int trn, const std::string& trf);
