/*
 * Builds the terminal's menus and runs the entry the cashier picks from them. FazSubMenu lists the
 * entries from the kind of fiscal device, the screen's mode, whether an operator is identified and
 * a few config flags. Executa passes the chosen entry to four handler groups in turn (box,
 * technical, load, SAT); the first that knows the entry runs it and says whether the menu stays
 * open, the message line stays, or the command ends. Every step works through the fiscal core, the
 * screen port, the database module and the system port held by reference. MontaFechamento builds
 * the closing summary, and ExportaXML packs the stored sale XML into a zip.
 */
#include "frontend/menus/core/uMenuCmd.h"

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "backoffice/uEnvEmail.h"
#include "common/FormatFloat.h"
#include "common/IniFile.h"
#include "common/LibFuncs.h"
#include "common/ports/IOperador.h"
#include "common/ports/ISistema.h"
#include "fiscal/uEcf.h"
#include "store/uDM.h"

namespace {
// Formats money with the mask "###,###,##0.00". Every value in messages, lists and the closing
// slip goes through it, so they all show two decimals and at least one digit before the point.
std::string Masc(Currency v) { return FormatFloat("###,###,##0.00", v); }
// Every message box here goes through the operator port. The second line is optional and is left
// empty when omitted.
void Msg(IOperador& op, const std::string& l1, const std::string& l2 = "") { op.TfMessQPara(l1, l2); }
}  // namespace

// Keeps references to the core, screen, database and system port, so the caller must keep them
// alive as long as this object. The folders are taken by value and moved in.
TMenuCmd::TMenuCmd(TEcf& ecf, IMenuTela& tela, TDM& dm, ISistema& sistema, TPastas pastas)
    : FEcf(ecf), FTela(tela), FDM(dm), FSistema(sistema), FPastas(std::move(pastas)) {}

// The time comes from the system port, not the machine clock, and is converted to TDateTime.
// Today's reduction check and the load date both use it.
TDateTime TMenuCmd::Agora() const { return DeTimePoint(FSistema.Agora()); }

// Returns only the first character of the entry, so "SIM" and "S" both compare equal to "S". An
// empty value or an empty default gives an empty string. A new TIniFile is built on each call.
std::string TMenuCmd::Config(const char* secao, const char* chave, const char* padrao) {
    try {
        return TIniFile(FPastas.ConfigIni()).ReadString(secao, chave, padrao).substr(0, 1);
    } catch (const std::exception& e) {
        // The entry keeps its default; the log says why the file was not read.
        FEcf.GravaLog(std::string("config.ini não lido (") + secao + "/" + chave + "): " + e.what());
        // On a read error the default is cut to its first character as well, so callers compare
        // the same way in both cases.
        return std::string(padrao).substr(0, 1);
    }
}

// True when cdrez000 has a row for today's date in yyyymmdd form. A failed query counts as no row.
// This is the only condition that offers ENCERRAR DIA.
bool TMenuCmd::TemReducaoHoje() {
    const std::string hoje = FormatDateTime("yyyymmdd", Agora());
    return FDM.FazConsult("select RezDat,RezFec from cdrez000 where RezDat=?", {hoje}) &&
           !FDM.qrConsult.Eof();
}

// ---- FazSubMenu ------------------------------------------------------------------------

std::vector<std::string> TMenuCmd::FazSubMenu(int oque, int modo) {
    // oque 1 builds the main menu, whose entries depend on modo. oque 2 builds the technical menu.
    // Any other oque gives an empty list.
    std::vector<std::string> m;
    // The device kind is compared exactly with "ECF", "SAT" and "NFC". Any other value offers none
    // of the device-specific entries.
    const std::string dsp = FEcf.DspFiscal();
    const bool ecfFiscal = dsp == "ECF";
    const bool sat = dsp == "SAT";
    const bool nfc = dsp == "NFC";
    const bool nfp = FEcf.FazerNFP() == "S";
    if (oque == 1) {
        if (modo == 0) {
            // An operator counts as absent when IdCod is blank after trimming. Then the box can be
            // opened; otherwise it can be closed.
            const bool semOperador = StrAllTrim(FEcf.IdCod()).empty();
            // FecPrc "S" adds the entry that pairs with open or close: returning an operator, or
            // switching operators.
            const bool fecPrc = FEcf.FecPrc() == "S";
            if (semOperador) {
                m.push_back("ABRIR CAIXA");
                if (fecPrc) m.push_back("RETORNAR OPERADOR");
            } else {
                m.push_back("FECHAR CAIXA");
                if (fecPrc) m.push_back("TROCAR OPERADOR");
            }
            if (ecfFiscal) {
                m.push_back(kSeparador);
                m.push_back("LEITURA X");
            }
            if (sat || nfc) {
                m.push_back(kSeparador);
                m.push_back("DOCUMENTOS PENDENTES");
                m.push_back("EXPORTAR XML DE VENDA");
            }
            if (sat) {
                m.push_back("SAT-Consultar Estado");
                m.push_back("SAT-Extrair/Enviar LOGs");
            }
            // Ending the day needs both no identified operator and a reduction row already dated
            // today.
            if (semOperador && TemReducaoHoje()) {
                m.push_back(kSeparador);
                m.push_back("ENCERRAR DIA");
            }
            // Separators are plain list entries. Executa treats a picked separator as done with
            // nothing run.
            m.push_back(kSeparador);
            if (FEcf.TemTef()) {
                m.push_back("TEF ADMINISTRADOR");
                m.push_back(kSeparador);
            }
            m.push_back("SAIR DO SISTEMA");
            m.push_back(kSeparador);
            // Cash movements (sangria, supply, refund) are offered only while an operator is
            // identified.
            if (!semOperador) {
                m.push_back("SANGRIA");
                m.push_back("SUPRIMENTO");
                m.push_back("DEVOLUCAO");
                m.push_back(kSeparador);
            }
            // RECEBER CARGA is hidden only when MENU/RECEBER CARGA starts with something other
            // than "S". A missing or unreadable file keeps it.
            if (Config("MENU", "RECEBER CARGA", "S") == "S") m.push_back("RECEBER CARGA");
            m.push_back("CARGA DE CLIENTES");
            m.push_back("CARGA DE USUARIOS");
            m.push_back("CARGA DE PARAMETROS");
            if (nfp) {
                m.push_back(kSeparador);
                m.push_back("GERAR/ENVIAR NFP");
            }
            if (FEcf.Reimp() == "S") m.push_back("REINDEX BCO DADOS");
        } else if (modo == 1) {
            // The wording decides the path taken in Cancela. "CANCELAR VENDA" asks for a
            // transaction number; "CANCELAR VENDA ATUAL" cancels the sale open now.
            const bool livre = FEcf.Estado() == "Livre";
            m.push_back(livre ? "CANCELAR VENDA" : "CANCELAR VENDA ATUAL");
            if (livre && (sat || nfc)) m.push_back("DOCUMENTOS PENDENTES");
        } else if (modo == 2 || modo == 5) {
            m.push_back("CANCELAR VENDA");
        }
    } else if (oque == 2) {
        // The printer-programming, daylight-saving and fiscal-memory entries exist only on an ECF
        // device.
        if (ecfFiscal) {
            m.push_back("PROGRAMAR FORMAS PAGTO");
            m.push_back("PROGRAMAR PARAMETROS");
            m.push_back(kSeparador);
            m.push_back("MUDAR HORARIO DE VERÃO");
            m.push_back("LEITURA MEMORIA FISCAL");
            if (nfp) {
                m.push_back("GERAR/ENVIAR NFP");
                m.push_back("GERAR NFP POR DATA");
            }
        }
        if (sat || nfc) m.push_back("EXPORTAR XML DE VENDA");
        if (sat) {
            m.push_back(kSeparador);
            m.push_back("SAT-Extrair/Enviar LOGs");
            m.push_back("SAT-Consultar Estado");
            m.push_back(kSeparador);
            m.push_back("SAT-Desbloquear");
            m.push_back("SAT-Atualizar Software");
            m.push_back("SAT-Teste Fim a Fim");
            m.push_back("SAT-Ativar");
        }
    }
    return m;
}

// ---- running an entry ----------------------------------------------------------------------

void TMenuCmd::NaoDisponivel(const std::string& entrada) {
    // The entry's name goes on the first line and the notice on the second.
    Msg(FEcf.Op(), entrada, "NÃO DISPONÍVEL NESTE TERMINAL");
}

void TMenuCmd::ConsultaSat() {
    // The status with its message box, whatever the trace setting says.
    const std::string trace = FEcf.Trace();
    // The old trace value is read first and put back right after the call, so the forced "S" lasts
    // only for this initialisation.
    FEcf.SetTrace("S");
    const int r = FEcf.Inicializar_SAT();
    FEcf.SetTrace(trace);
    // The error box is shown here only when the unit gave no answer and no status text was
    // recorded. Every other result is left to the core.
    if (r == TEcf::kSatSemResposta && FEcf.StatusSAT().empty()) FEcf.MostraErroSAT(r);
}

// Returns false only when a confirmation was declined and the menu must stay open. Mode 99, set by
// Carga while a load runs, makes every entry a no-op. An entry no group knows ends up as Conclui
// through value_or.
bool TMenuCmd::Executa(const std::string& e) {
    if (FTela.Modo() == 99 || e == kSeparador || e.empty()) return true;
    std::optional<TFim> fim = ExecutaCaixa(e);
    if (!fim) fim = ExecutaTecnico(e);
    if (!fim) fim = ExecutaCarga(e);
    if (!fim) fim = ExecutaSat(e);
    // MantemMensagem returns before the message line is cleared, so a notice such as "TEF NÃO
    // DISPONIVEL" stays on screen. FimDoComando is skipped too.
    switch (fim.value_or(TFim::Conclui)) {
        case TFim::MenuAberto:
            return false;
        case TFim::MantemMensagem:
            return true;
        case TFim::Conclui:
            break;
    }
    FTela.Mensagem("");
    FTela.FimDoComando();
    return true;
}

std::optional<TMenuCmd::TFim> TMenuCmd::ExecutaCaixa(const std::string& e) {
    if (e == "ABRIR CAIXA" || e == "RETORNAR OPERADOR") {
        AbreCaixa(e == "RETORNAR OPERADOR");
    } else if (e == "FECHAR CAIXA") {
        // Declining the confirmation returns MenuAberto, so Executa answers false and the cashier
        // stays in the menu.
        if (!FEcf.Op().TFMessageFec("   " + e, "Confirma a Operação de " + e, "")) return TFim::MenuAberto;
        FechaCaixa();
    } else if (e == "TROCAR OPERADOR") {
        if (!FEcf.Op().TFMessageFec("   " + e, "Confirma a Operação de " + e, "")) return TFim::MenuAberto;
        // The operator switch calls IdOper with an empty operator and kRetomaTurno in place of a
        // cash value.
        FTela.LimpaTrocoAnterior();
        // Not stored: the core told the operator and the shift stays with its operator; the
        // log keeps it for the office.
        if (FEcf.IdOper("", "", 0, TEcf::kRetomaTurno, true) != 0)
            FEcf.GravaLog("troca de operador não gravada");
        FTela.MostraOperador();
    } else if (e == "SANGRIA" || e == "SUPRIMENTO") {
        Sangria(e == "SUPRIMENTO");
    } else if (e == "DEVOLUCAO") {
        // The amount is asked before the confirmation, which shows it. A declined confirmation
        // stores nothing. No zero check is made here.
        Currency v = FEcf.Op().TFPegVnd("Devolucao em Dinheiro Retirado do Caixa", "DEVOLUC:");
        // A refund not stored was told by the core; the log keeps it for the office.
        if (FEcf.Op().TFMessageFec("Confirmação de Devolução de Valores", "Valor : R$ " + Masc(v), "") &&
            FEcf.FazDevolucao(v) != 0)
            FEcf.GravaLog("devolução não gravada");
    } else if (e == "CANCELAR VENDA" || e == "CANCELAR VENDA ATUAL") {
        Cancela(e == "CANCELAR VENDA ATUAL");
    } else if (e == "DOCUMENTOS PENDENTES") {
        DocumentosPendentes();
    } else if (e == "ENCERRAR DIA") {
        // EncerraDia answers false only when the cashier declines or lacks the level. When it
        // refuses because an operator is still open, it answers true and the menu closes.
        if (!EncerraDia()) return TFim::MenuAberto;
    } else if (e == "SAIR DO SISTEMA") {
        FTela.FechaAplicacao();
    } else {
        // nullopt tells Executa to try the next group.
        return std::nullopt;
    }
    return TFim::Conclui;
}

std::optional<TMenuCmd::TFim> TMenuCmd::ExecutaTecnico(const std::string& e) {
    if (e == "LEITURA X") {
        // The paper indicator is hidden before the reading prints.
        FTela.EscondePapel();
        if (FEcf.LeituraX() != 0) Msg(FEcf.Op(), "Erro !!!");
    } else if (e == "PROGRAMAR FORMAS PAGTO") {
        ProgramaFormas();
    } else if (e == "MUDAR HORARIO DE VERÃO") {
        // A nonzero result means the change failed. Otherwise the message reports the printer's
        // daylight-saving state read back with HorVerao.
        if (FEcf.MudaHorVerao() != 0)
            Msg(FEcf.Op(), "Problemas ao alterar o horário de verão");
        else
            Msg(FEcf.Op(), std::string("A impressora agora ") + (FEcf.HorVerao() ? "" : "não") +
                               " está em Horário de Verão");
    } else if (e == "LEITURA MEMORIA FISCAL") {
        // When r.arquivo is set, the reading goes to a file under Raiz named "LMF-<serial>-de
        // dd-mm-yyyy a dd-mm-yyyy.txt". Otherwise the path passed is empty.
        auto r = FEcf.Op().PedeLeituraMemoriaFiscal();
        if (r.OK) {
            std::string arq;
            if (r.arquivo)
                arq = FPastas.Raiz() + "/LMF-" + FEcf.ser() + "-de " + FormatDateTime("dd-mm-yyyy", r.dti) +
                      " a " + FormatDateTime("dd-mm-yyyy", r.dtf) + ".txt";
            // The core tells what failed; the log keeps it.
            if (FEcf.LeituraMemFiscal(r.dti, r.dtf, r.simplificado ? "SIMPLIF" : "COMPLETO", arq) != 0)
                FEcf.GravaLog("leitura da memória fiscal não feita");
        }
    } else if (e == "EXPORTAR XML DE VENDA") {
        auto r = FEcf.Op().PedePeriodoExpXML();
        // ExportaXML returns 0 after its own message when the destination folder can't be made, so
        // that case shows one message, not two.
        if (r.OK && ExportaXML(r.dti, r.dtf) != 0) Msg(FEcf.Op(), "Erro na exportação", "dos arquivos XML");
    } else if (e == "REINDEX BCO DADOS") {
        Reindex();
    } else if (e == "TEF ADMINISTRADOR") {
        // The screen timer is off for the whole TEF administration call and back on before its
        // result is read.
        FTela.Timer(false);
        const int r = FEcf.TEFADM();
        FTela.Timer(true);
        // Only -1 keeps the notice on the message line. Other results end the command normally.
        if (r == -1) {
            FTela.Mensagem("TEF NÃO DISPONIVEL...");
            return TFim::MantemMensagem;
        }
    } else if (e == "GERAR/ENVIAR NFP") {
        // The wait message is shown before the call because generating the files blocks.
        FTela.Mensagem("Gerando arquivos NFP, aguarde...");
        if (FEcf.FazNFP() != 0) Msg(FEcf.Op(), "Erro !!!");
    } else if (e == "GERAR NFP POR DATA") {
        auto r = FEcf.Op().PedeDataArquivoFiscal();
        if (r.OK) {
            FTela.Mensagem("Gerando arquivos NFP, aguarde...");
            if (FEcf.FazNFPData(r.dti) != 0) Msg(FEcf.Op(), "Erro !!!");
        }
    } else if (e == "PROGRAMAR PARAMETROS") {
        // listed, runs nothing
    } else {
        return std::nullopt;
    }
    return TFim::Conclui;
}

std::optional<TMenuCmd::TFim> TMenuCmd::ExecutaCarga(const std::string& e) {
    // The position in this table is the load number passed to Carga: 0 receives the load, 1
    // clients, 2 users, 3 parameters. Only load 0 writes the load date.
    static const std::vector<std::string> cargas = {"RECEBER CARGA", "CARGA DE CLIENTES", "CARGA DE USUARIOS",
                                                    "CARGA DE PARAMETROS"};
    for (size_t i = 0; i < cargas.size(); ++i)
        if (e == cargas[i]) {
            Carga(int(i));
            return TFim::Conclui;
        }
    return std::nullopt;
}

std::optional<TMenuCmd::TFim> TMenuCmd::ExecutaSat(const std::string& e) {
    if (e == "SAT-Consultar Estado") {
        ConsultaSat();
    } else if (e == "SAT-Desbloquear") {
        const int r = FEcf.Desbloquear_SAT();
        // Only the code 17000 is answered with DESBLOQUEADO, and any negative code with the
        // problem message. Other codes get no message here.
        if (r == 17000)
            Msg(FEcf.Op(), "SAT DESBLOQUEADO", "");
        else if (r < 0)
            Msg(FEcf.Op(), "Problemas ao inicializar", "o SAT !!!");
    } else if (e == "SAT-Atualizar Software") {
        if (FEcf.Op().TFMessageFec("  O Sistema tentará atualizar o", "Firmware do SAT e esse procedimento",
                                   "o bloqueará por até 30 Minutos , confirma ?")) {
            FTela.Mensagem("Atualizando SAT, aguarde...");
            // Any result other than 14000 is followed by a status query, so the cashier sees the
            // unit's state after a failed update.
            if (FEcf.AtualizarSAT() != 14000) ConsultaSat();
        }
    } else if (e == "SAT-Extrair/Enviar LOGs") {
        if (FEcf.Op().TFMessageFec("  O Sistema irá gerar e", "enviar o LOG do SAT",
                                   "para análise, confirma ?")) {
            FTela.Mensagem("Extraindo Log...");
            const std::string nome = FEcf.ExtrairLogSAT();
            // An empty name is how ExtrairLogSAT reports a failed extraction.
            if (nome.empty()) {
                Msg(FEcf.Op(), "Erro na extração", "do LOG do SAT");
            } else {
                FTela.Mensagem("LOG gerado : " + nome + " enviando...");
                // The mail account is read from config.ini on each send. The message carries the
                // emitter, the SAT status text, the log file and the core's time.
                if (!EnviaLog(FEcf.Op(), LeContaEmail(FPastas.ConfigIni()), FEcf.Emi(), FEcf.StatusSAT(),
                              nome, FEcf.Agora())) {
                    FEcf.GravaLog("log do SAT " + nome + " não enviado");
                    Msg(FEcf.Op(), "Erro no envio....");
                }
            }
        }
    } else if (e == "SAT-Ativar") {
        if (FEcf.Op().TFMessageFec("  O Sistema irá ativar o SAT", "e vincular a assinatura do aplicativo",
                                   "confirma ?")) {
            // Success is told only on the unit's own success codes; a refusal was shown
            // with the unit's code and message by the core.
            const TEcf::TResAtivacaoSat r = FEcf.AtivarSAT();
            if (r.Ativado())
                Msg(FEcf.Op(), "SAT ATIVADO E VINCULADO", "");
            else if (r.JaAtivado())
                Msg(FEcf.Op(), "SAT JÁ ESTAVA ATIVADO", "ASSINATURA VINCULADA");
            else if (r.ativacao < 0 || (r.assinatura < 0 && r.ativacao == TEcf::TResAtivacaoSat::kAtivado))
                Msg(FEcf.Op(), "Problemas ao inicializar", "o SAT !!!");
        }
    } else if (e == "SAT-Teste Fim a Fim") {
        // The unit's own answer (success in the text box, refusal in the error box) is
        // shown by the core; only a unit that did not answer is told here.
        FTela.Mensagem("Teste Fim a Fim do SAT, aguarde...");
        if (FEcf.TesteFimAFimSAT() < 0) Msg(FEcf.Op(), "Problemas ao inicializar", "o SAT !!!");
    } else {
        return std::nullopt;
    }
    return TFim::Conclui;
}

// Both paths first ask for a user and look in cdatv000 for an open movement of that code. If the
// query fails, the code counts as having no movement: opening goes on and returning is refused.
// Executa ignores the bool result.
bool TMenuCmd::AbreCaixa(bool retornar) {
    TIdOper u = FEcf.Op().PedeUsuario();
    const std::string cod = StrAllTrim(u.cod);
    bool tem = false;
    if (FDM.FazConsult("select AtvOpe,AtvDHA,AtvTrn from cdatv000 where AtvOpe=?", {cod}))
        tem = !FDM.qrConsult.Eof();
    if (!retornar) {
        // A new opening is refused when the operator already has a movement on this terminal, or
        // when no code was given.
        if (tem) {
            Msg(FEcf.Op(), "Operador Possui Movimentação anterior neste PDV");
            return false;
        }
        if (cod.empty()) return false;
        Currency v = FEcf.Op().TFPegVnd("Entrada de Valores Iniciais do Caixa", "VALOR :");
        // The initial cash is passed as the shift's value. A nonzero result leaves the mode and
        // the operator line unchanged.
        if (FEcf.IdOper(u.cod, u.nom, u.niv, v, true) != 0) return false;
        FTela.MostraOperador();
        FTela.DefineModo(1);
        // AbreComX "S" prints a Leitura X right after the box opens.
        if (FEcf.AbreComX() == "S" && FEcf.LeituraX() != 0) Msg(FEcf.Op(), "Erro !!!");
        return true;
    }
    if (!tem || cod.empty()) {
        Msg(FEcf.Op(), "Movimento do Operador não encontrado neste PDV");
        return false;
    }
    // kRetomaTurno in place of a value resumes the stored shift instead of starting one with new
    // initial cash.
    if (FEcf.IdOper(u.cod, u.nom, u.niv, TEcf::kRetomaTurno, true) != 0) return false;
    FTela.MostraOperador();
    FTela.DefineModo(1);
    return true;
}

// The timer is off for the whole call and turned back on at the end. The function has no early
// return, so every path restores it.
void TMenuCmd::Sangria(bool suprimento) {
    FTela.Timer(false);
    auto r = suprimento ? FEcf.Op().PedeSangria("MOTIVO DO SUPRIMENTO", "SUPRIMENTO EM DINHEIRO")
                        : FEcf.Op().PedeSangria("", "");
    // A zero value means the cashier gave up at the prompt, so no confirmation is asked.
    if (!r.valor.IsZero()) {
        // A movement not stored is told by the core itself (and nothing of it kept); the
        // log keeps which one, for the office.
        int gravou = 0;
        if (suprimento) {
            if (FEcf.Op().TFMessageSan("Confirmação de Suprimento de Caixa", r.motivo, r.aut.nom,
                                       Masc(r.valor)))
                gravou = FEcf.FazSuprimento(r.motivo, r.valor, r.aut);
        } else if (FEcf.Op().TFMessageSan("", r.motivo, r.aut.nom, Masc(r.valor))) {
            // A sangria calls PedeSangria and the confirmation with empty titles, where a supply
            // passes its own.
            gravou = FEcf.FazSangria(r.motivo, r.valor, r.aut);
        }
        // A declined confirmation leaves gravou at 0, so only a refusal by the core is logged.
        if (gravou != 0) FEcf.GravaLog(std::string(suprimento ? "suprimento" : "sangria") + " não gravado");
    }
    FTela.Timer(true);
}

void TMenuCmd::Cancela(bool atual) {
    const int modo = FTela.Modo();
    // Mode 5 goes back to 0 and every other nonzero mode to 1, so a cancel in mode 2 leaves mode
    // 1. Mode 0 is left as it is.
    auto regraModo = [&] {
        if (modo != 0) FTela.DefineModo(modo == 5 ? 0 : 1);
    };
    if (!atual) {
        // The chosen transaction is stored with SetTrn even when it is 0. A 0 skips the
        // confirmation.
        int trn = FEcf.Op().PedeTransacao("CNC", FEcf.DHA(), FEcf.DspFiscal());
        FEcf.SetTrn(trn);
        if (trn != 0) {
            auto c = FEcf.Op().ConfirmaCancelamento(FEcf.MotCnc());
            if (c.Resultado == "S" && FEcf.CncCup(modo, c.motivo) == 0) {
                regraModo();
                FTela.LimpaTrocoAnterior();
                Msg(FEcf.Op(), "VENDA CANCELADA", "Transação " + std::to_string(trn));
            }
        }
        // The sale is cleared on the core and the screen whether or not anything was cancelled.
        FEcf.LimparCupomVenda();
        FTela.LimpaVenda();
        return;
    }
    // For the open sale, nothing is cleared when the cashier declines or CncCup fails, so the sale
    // stays on screen.
    auto c = FEcf.Op().ConfirmaCancelamento(FEcf.MotCnc());
    if (c.Resultado == "S" && FEcf.CncCup(modo, c.motivo) == 0) {
        regraModo();
        FTela.LimpaTrocoAnterior();
        Msg(FEcf.Op(), "VENDA CANCELADA", "Transação " + std::to_string(FEcf.Trn()));
        // Only this sale's comandas, taken off by the core in one transaction (it logs a
        // refusal): the others' links still wait for the transfer. The box table has no
        // returned flag: the cancellation itself flagged the sale's rows.
        if (!FEcf.DesligaComandas()) Msg(FEcf.Op(), "COMANDAS NÃO LIBERADAS", "Verifique o banco de dados");
        // The sale is cancelled on the device and in its rows; a concluding the store refused
        // (told by the core) leaves the box's pointer, which the next start clears.
        if (FEcf.ConcluirVenda() != TResConclusao::Concluida)
            FEcf.GravaLog("venda cancelada " + std::to_string(FEcf.Trn()) + " não concluída");
        // Clearing comes only after the comandas are released and the sale is concluded, so both
        // still see this sale's transaction.
        FEcf.LimparCupomVenda();
        FTela.LimpaVenda();
    }
}

// Re-reads the list after each action, so a card that gets an outcome drops out. It stops when the
// list is empty, nothing valid is chosen, both questions are declined, a new TEF request returns
// 0, or a manual-reversal mark fails.
void TMenuCmd::CartoesPendentes() {
    for (;;) {
        std::vector<TEcf::TCartaoSemDesfecho> cartoes;
        // The pending cards of the sale open on the box are still being paid: not listed.
        for (auto& c : FEcf.CartoesSemDesfecho())
            if (!(c.sit == "P" && c.dha == FEcf.DHA() && c.trn == FEcf.Trn()))
                cartoes.push_back(std::move(c));
        if (cartoes.empty()) return;
        std::vector<std::string> linhas;
        for (const auto& c : cartoes)
            linhas.push_back(FormatFloat("000000", double(c.trn)) + "  NSU " + c.nsu + "  R$ " +
                             Masc(c.valor) + (c.sit == "P" ? "  PENDENTE NO TEF" : "  ESTORNAR"));
        const int i = FEcf.Op().EscolheLinha("CARTÕES TEF SEM DESFECHO", linhas);
        // A negative index from EscolheLinha, or one past the list, ends the loop.
        if (i < 0 || i >= int(cartoes.size())) return;
        if (FEcf.Op().TFMessageFec("   CARTÕES TEF", "Pedir de novo ao TEF ?", linhas[size_t(i)])) {
            if (FEcf.AssentaCartoes() == 0) return;
        } else if (cartoes[size_t(i)].sit != "P" &&
                   FEcf.Op().TFMessageFec("   CARTÕES TEF", "Já foi estornado à mão ?", linhas[size_t(i)])) {
            if (!FEcf.CartaoEstornadoAMao(cartoes[size_t(i)])) return;
        } else {
            return;
        }
    }
}

// Cards without an outcome are settled first. Documents are then listed again after each action,
// so an emitted or cancelled one drops out. "NENHUM DOCUMENTO PENDENTE" also shows once the last
// one is handled.
void TMenuCmd::DocumentosPendentes() {
    FTela.Timer(false);
    CartoesPendentes();
    for (;;) {
        const auto docs = FEcf.DocumentosPendentes();
        if (docs.empty()) {
            Msg(FEcf.Op(), "NENHUM DOCUMENTO PENDENTE");
            break;
        }
        std::vector<std::string> linhas;
        for (const auto& d : docs)
            linhas.push_back(FormatFloat("000000", double(d.trn)) + "  " + d.hora + "  R$ " + Masc(d.total) +
                             "  " + d.motivo);
        const int i = FEcf.Op().EscolheLinha("DOCUMENTOS PENDENTES", linhas);
        if (i < 0 || i >= int(docs.size())) break;
        const auto& d = docs[size_t(i)];
        const std::string trn = "Transação " + std::to_string(d.trn) + "  R$ " + Masc(d.total);
        // Emitting is asked first. Declining it offers cancelling, and declining both just lists
        // again.
        if (FEcf.Op().TFMessageFec("   " + trn, "Emitir o documento agora ?", d.motivo)) {
            if (FEcf.EmiteDocumento(d.dha, d.trn) == TEcf::TResPendente::Emitido)
                Msg(FEcf.Op(), "DOCUMENTO EMITIDO", trn);
            else
                FEcf.GravaLog("documento pendente da venda " + std::to_string(d.trn) + " não emitido");
        } else if (FEcf.Op().TFMessageFec("   CANCELAR VENDA", "Cancelar a venda ?", trn)) {
            auto c = FEcf.Op().ConfirmaCancelamento(FEcf.MotCnc());
            // The cancellation reason comes from the same confirmation used for a normal cancel,
            // with the list of reasons from MotCnc.
            if (c.Resultado == "S" && FEcf.CancelaPendente(d.dha, d.trn, c.motivo) == 0)
                Msg(FEcf.Op(), "VENDA CANCELADA", trn);
        }
    }
    FTela.LimpaVenda();
    FTela.Timer(true);
}

bool TMenuCmd::EncerraDia() {
    // Any row in cdatv000 blocks the reduction, whichever operator it belongs to. The name shown
    // is the first row's.
    if (FDM.FazConsult("select AtvOpe,AtvNom from cdatv000") && !FDM.qrConsult.Eof()) {
        Msg(FEcf.Op(), "Operador " + FDM.qrConsult.FieldByName("AtvNom").AsString() +
                           " com Movimentação em aberto neste PDV");
        return true;  // told; the menu closes
    }
    if (!FEcf.Op().TFMessageFec("Por favor confirme a Redução Z",
                                "A emissão da redução Z irá inutilizar este terminal",
                                "até o dia seguinte, confirma operação ?"))
        return false;
    TIdOper u = FEcf.Op().PedeUsuario();
    // A user below level 3, or an abandoned prompt that yields a lower level, makes the call
    // return false silently, and the menu stays open.
    if (u.niv < 3) return false;
    FTela.Mensagem("Gerando Reducao Z, aguarde...");
    if (FEcf.ReducaoZ() != 0) Msg(FEcf.Op(), "Erro !!!");
    FTela.MostraOperador();
    const std::string posZ = FEcf.posZ();
    // posZ "S" closes the program and "D" powers the workstation off. Any other value leaves the
    // terminal running.
    if (posZ == "S") {
        FTela.FechaAplicacao();
    } else if (posZ == "D") {
        // The workstation is switched off through the system port (never in tests).
        FSistema.Desliga();
    }
    return true;
}

void TMenuCmd::ProgramaFormas() {
    struct Forma {
        std::string nome;
        const char* ok;
        const char* falha;
    };
    // The eight payment kinds take their names from SisPag. The TEF name is fixed and is used only
    // when TEF exists.
    std::vector<Forma> f = {
        {FDM.SisPag("CHQ"), "Pagamento em cheque cadastrado com sucesso", "Pagamento em cheque não cadastro"},
        {FDM.SisPag("CRT"), "Pagamento em Cartão POS cadastrado com sucesso",
         "Pagamento em Cartão POS não cadastro"},
        {FEcf.TemTef() ? "CARTAO TEF" : "", "Pagamento em Cartao TEF com sucesso",
         "Pagamento em Cartao TEF não cadastro"},
        {FDM.SisPag("COR"), "Pagamento em Conta Corrente cadastrado com sucesso",
         "Pagamento em Conta Corrente não cadastro"},
        {FDM.SisPag("CRD"), "Pagamento em Crediário cadastrado com sucesso",
         "Pagamento em Crediário não cadastro"},
        {FDM.SisPag("TKT"), "Pagamento em Ticket cadastrado com sucesso", "Pagamento em Ticket não cadastro"},
        {FDM.SisPag("PRM"), "Pagamento em Promissória cadastrado com sucesso",
         "Pagamento em Promissória não cadastro"},
        {FDM.SisPag("BOL"), "Pagamento em Boleto cadastrado com sucesso", "Pagamento em Boleto não cadastro"},
    };
    for (auto& x : f) {
        // A kind with a blank name is skipped, so only configured kinds are programmed. Each one
        // gets its own success or failure box.
        if (StrAllTrim(x.nome).empty()) continue;
        Msg(FEcf.Op(), FEcf.FrmPag(x.nome) == 0 ? x.ok : x.falha);
    }
}

void TMenuCmd::Carga(int crg) {
    // Mode 99 during the load makes Executa ignore entries. The mode is set back to 0 at the end,
    // whatever it was before.
    FTela.DefineModo(99);
    FTela.Timer(false);
    // When the load succeeds, the missing-load icon is hidden. When it fails, the network error is
    // shown instead.
    if (FTela.CargaInicial(crg)) {
        // The load's date: when not stored, the missing-load icon comes back at the next start.
        if (crg == 0 && !FDM.FazRTx("update cdsis000 set SisChk=?", {FormatDateTime("yyyymmdd", Agora())}))
            FEcf.GravaLog("data da carga não gravada");
        FTela.EscondeFaltaCarga();
    } else {
        FTela.MostraErroRede();
    }
    FTela.Timer(true);
    FTela.Mensagem("");
    FTela.DefineModo(0);
}

void TMenuCmd::Reindex() {
    // All four queries are closed so none holds the database open during the vacuum.
    FDM.qrSis.Close();
    FDM.qrConsult.Close();
    FDM.qrInterno.Close();
    FDM.qrGeral.Close();
    FDM.FazGeral("vacuum", 'E');
    FDM.AtualizaSis();
    // OnLine switches between 21 and 25: 21 becomes 25, and any other value, such as 25 or 0,
    // becomes 21. FOB gets the new value.
    FEcf.SetOnLine(FEcf.OnLine() == 21 ? 25 : 21);
    FEcf.SetFOB(FEcf.OnLine());
}

// ---- cash closing ------------------------------------------------------------------------

TFechamento MontaFechamento(const std::vector<TLinhaFecCai>& linhas, Currency informado) {
    // Builds one summary twice: as screen text ending in the key hints, and as receipt lines
    // ending in "***".
    TFechamento f;
    f.texto = "Fechamento de Caixa\n\n";
    f.recibo = {"Fechamento de Caixa", ""};
    for (auto& l : linhas) {
        // TipOpe acts as the sign. Rows of INI 100 (+1), DIN 250 (+1) and a sangria of 50 (-1)
        // give 300, and a row with TipOpe 0 adds nothing.
        f.calculado += l.valor * l.TipOpe;
        // Rows that do not count towards the cash keep the column of the others.
        std::string s = l.TipOpe == 1 ? "(+) " : (l.TipOpe < 0 ? "(-) " : "    ");
        // The description is padded to 25 characters, so the values line up in one column.
        s += StrLPad(l.TipDsc, 25) + Masc(l.valor);
        f.texto += s + "\n";
        f.recibo.push_back(s);
    }
    const std::string calc = "Valor Dinh Calculado  : R$ " + Masc(f.calculado);
    f.texto += "=\n" + calc + "\n";
    f.recibo.push_back(calc);
    // The kinds the payment-kind table counts into the drawer besides notes and coins
    // (cheques, tickets): said plainly, so the cashier counts them with the cash and a
    // drawer counted without them is not taken for a shortage.
    std::string alem;
    // Lists the descriptions of added rows whose PagEsp is not INI, DIN or SUP. Two such rows,
    // "Cheque" and "Ticket", give "Inclui na gaveta: Cheque, Ticket".
    for (auto& l : linhas)
        if (l.TipOpe == 1 && l.PagEsp != "INI" && l.PagEsp != "DIN" && l.PagEsp != "SUP")
            alem += (alem.empty() ? "" : ", ") + StrAllTrim(l.TipDsc);
    if (!alem.empty()) {
        const std::string inclui = "Inclui na gaveta: " + alem;
        f.texto += inclui + "\n";
        f.recibo.push_back(inclui);
    }
    const std::string inf = "Valor Final Informado : R$ " + Masc(informado);
    const std::string cal = "Valor Final Calculado : R$ " + Masc(f.calculado);
    f.texto +=
        "\n----------------------\nChecagem Dinheiro\n----------------------\n" + inf + "\n" + cal + "\n";
    f.recibo.insert(f.recibo.end(),
                    {"----------------------", "* Checagem Dinheiro", "----------------------", inf, cal});
    // Informed 310 against calculated 300 gives a "Diferença a Maior" line of 10. The reverse
    // gives "a Menor". Equal values add no line.
    std::string dif;
    if (informado > f.calculado) dif = " Diferença a Maior : R$ " + Masc(informado - f.calculado);
    if (f.calculado > informado) dif = " Diferença a Menor : R$ " + Masc(f.calculado - informado);
    if (!dif.empty()) {
        f.texto += dif + "\n";
        f.recibo.push_back(dif);
    }
    f.recibo.push_back("***");
    f.texto += "\n<OK> - Imprimir\n<NÃO> - Encerrar";
    return f;
}

// Order matters here. The final value is asked before the Leitura X. Open boxes are returned and
// the rows for the terminal's DHA are read before IdOper closes the shift. A closing refused by
// the core returns before anything is shown or printed.
void TMenuCmd::FechaCaixa() {
    FTela.LimpaTrocoAnterior();
    Currency informado = FEcf.Op().TFPegVnd("Entrada de Valores Finais do Caixa", "VALOR :");
    FTela.EscondePapel();
    if (FEcf.LeituraX() != 0) Msg(FEcf.Op(), "Erro !!!");
    // Every box's sale returned by the core, in one transaction; a refusal is shown and the
    // closing goes on (the boxes are cleared at the next closing).
    if (FEcf.MultiCx() && FEcf.DevolveCaixasAbertos() != TEcf::TResGravaMenu::Gravado)
        Msg(FEcf.Op(), "CAIXAS ABERTOS NÃO DEVOLVIDOS", "Verifique o banco de dados");
    FTela.MostraOperador();
    std::vector<TLinhaFecCai> linhas;
    FDM.AbreFecCai(FEcf.DHA());
    // Each row is read in the field order of TLinhaFecCai: description, value, TipOpe, PagEsp.
    for (auto& q = FDM.qrFecCai; !q.Eof(); q.Next())
        linhas.push_back({q.FieldByName("TipDsc").AsString(), q.FieldByName("valor").AsCurrency(),
                          int(q.FieldByName("TipOpe").AsInteger()), q.FieldByName("PagEsp").AsString()});
    TFechamento f = MontaFechamento(linhas, informado);
    // The slip is signed by the operator whose cash it closes.
    const std::string operador = FEcf.IdOpe();
    // A closing not stored was told by the core: the shift is still open, nothing to show.
    if (FEcf.IdOper("", "", 0, informado, true) != 0) return;
    FTela.MostraOperador();
    // MOSTRA FECHAMENTO defaults to "N", so by default only "Caixa Fechado" is shown. A true
    // answer from MostraFechamento means print.
    if (Config("SISTEMA", "MOSTRA FECHAMENTO", "N") == "S") {
        if (FTela.MostraFechamento(f.texto)) {
            if (FEcf.RecREC() != "S" || FEcf.FonteRecibo().empty()) {
                Msg(FEcf.Op(), "Nenhuma impressora configurada", "para o recibo do fechamento ([RECIBOS])");
            } else {
                // The closed operator is set only for the receipt and cleared again right after,
                // whatever the print result.
                FEcf.SetIdOpe(operador);
                const int impresso = FEcf.ImpRecibo(f.recibo, "R");
                FEcf.SetIdOpe("");
                if (impresso != 0) Msg(FEcf.Op(), "Erro ao imprimir", "o recibo do fechamento");
            }
        }
    } else {
        Msg(FEcf.Op(), "Caixa Fechado !!!");
    }
}

// ---- XML export ----------------------------------------------------------------------------

std::string TMenuCmd::ArquivoXML(TDateTime dti, TDateTime dtf) const {
    // Builds "XMLdd-mmadd-mm.zip" from the start and end days, added directly onto XML(). The year
    // is not in the name, so the same days in another year give the same file, which ZIP_TRUNCATE
    // replaces.
    return FPastas.XML() + "XML" + FormatDateTime("dd-mm", dti) + "a" + FormatDateTime("dd-mm", dtf) + ".zip";
}

// Removes only regular files, not subfolders. Errors go into ec and are ignored, so a folder that
// can't be listed is left as it is.
void TMenuCmd::ApagaTudo(const std::string& pasta) {
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(pasta, ec))
        if (e.is_regular_file()) std::filesystem::remove(e.path(), ec);
}

// Returns -1 when the archive can't be written or isn't there afterwards. It returns 0 on success,
// and also after its own message when the destination folder can't be made.
int TMenuCmd::ExportaXML(TDateTime dti, TDateTime dtf) {
    namespace fs = std::filesystem;
    const std::string pasta = FPastas.XML();
    std::error_code ec;
    fs::create_directories(pasta, ec);
    if (ec || !fs::is_directory(pasta)) {
        // The message shows the folder and the numeric error code, which is 0 when the path exists
        // but is not a folder.
        Msg(FEcf.Op(), "Sem acesso ao diretório Destino (" + pasta + ")", std::to_string(ec.value()));
        return 0;
    }
    const std::string arq = ArquivoXML(dti, dtf);
    const std::string tmp = FPastas.Tmp();
    fs::create_directories(tmp, ec);
    // Files left from an earlier run are removed before writing, so the temporary folder holds
    // only this export's files.
    ApagaTudo(tmp);
    std::vector<std::pair<std::string, std::string>> docs;
    // The bounds add 000000 and 999999 to each end's day, so the text comparison takes in every
    // time suffix of both the first and the last day.
    if (FDM.FazConsult(
            "select CupChv,CupXML from cdcup00x where CupDHA>=?   and CupDHA<=?",
            {FormatDateTime("yyyymmdd", dti) + "000000", FormatDateTime("yyyymmdd", dtf) + "999999"}))
        for (auto& q = FDM.qrConsult; !q.Eof(); q.Next())
            docs.emplace_back(q.FieldByName("CupChv").AsString(), q.FieldByName("CupXML").AsString());

    // The progress bar counts every document read, but a skipped key gets no step. ProcessMessages
    // keeps the screen drawing during the loop.
    FTela.Timer(false);
    FTela.Progresso(int(docs.size()));
    std::vector<std::string> arquivos;
    for (auto& [chv, xml] : docs) {
        // The key names the file: only its digits and letters, so no key can leave the folder.
        std::string nome;
        for (char c : chv)
            if (std::isalnum(static_cast<unsigned char>(c))) nome += c;
        // A key with no letters or digits is skipped. Two keys that reduce to the same text write
        // the same file, which reaches the archive as one entry because ZIP_FL_OVERWRITE replaces
        // it.
        if (nome.empty()) continue;
        std::ofstream f(tmp + nome + ".xml", std::ios::binary | std::ios::trunc);
        f << xml;
        arquivos.push_back(nome + ".xml");
        FTela.Passo();
        FEcf.Op().ProcessMessages();
    }
    FTela.FimProgresso();
    FTela.Timer(true);

    int erro = 0;
    zip_t* z = zip_open(arq.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!z) return -1;
    for (auto& a : arquivos) {
        // libzip reads a file source only when zip_close writes the archive. That is why the
        // temporary files may be removed only after the close.
        zip_source_t* s = zip_source_file(z, (tmp + a).c_str(), 0, -1);
        if (!s) continue;
        zip_int64_t i = zip_file_add(z, a.c_str(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        // When zip_file_add fails, the source still belongs to the caller and must be freed here.
        if (i < 0) {
            zip_source_free(s);
            continue;
        }
        zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_DEFLATE, 0);
    }
    // zip_discard frees the handle without writing. The temporary files are left in place on this
    // path.
    if (zip_close(z) != 0) {
        zip_discard(z);
        return -1;
    }
    ApagaTudo(tmp);  // moved into the archive
    // libzip writes no file for an archive with no entries, so a period without documents ends
    // here with -1, and the caller reports the error.
    if (!fs::exists(arq)) return -1;
    Msg(FEcf.Op(), fs::path(arq).filename().string(), "em " + pasta);
    return 0;
}
