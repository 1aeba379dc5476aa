#pragma once
// The one home of an NFC-e's number.
#include <string>

class TDM;

// The NFC-e number of the sale (stamp `dha`, transaction `trn`): the one it already holds
// in cdcup00c.PagCup, or the next one (TDM::PegaProxNFC) written into the header with the
// transmission flag `trf` in the same database transaction. So a number once drawn stays
// with its sale, a retry reuses it, and no number is drawn twice or lost to a failed
// write. Raises EDatabaseError on failure (nothing drawn then).
int NumeroNFCDaVenda(TDM& dm, const std::string& dha, int trn, const std::string& trf);
