#!/usr/bin/env python3
"""Writes the SVG sources of the terminal's pictures (one palette for all)."""
import os

AZUL = "#0B3C6E"
AZUL2 = "#1F6FB2"
LARANJA = "#F39200"
CINZA = "#ECEFF3"
CINZA2 = "#B8C2CC"
VERDE = "#2E9E4F"
VERMELHO = "#C62828"
BRANCO = "#FFFFFF"
AMARELO = "#FFD54F"
FONTE = "DejaVu Sans"

aqui = os.path.dirname(os.path.abspath(__file__))


def svg(nome, w, h, corpo):
    with open(os.path.join(aqui, nome + ".svg"), "w") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n{corpo}\n</svg>\n')


def texto(x, y, t, tam, cor=BRANCO, peso="bold", ancora="middle"):
    return (f'<text x="{x}" y="{y}" font-family="{FONTE}" font-size="{tam}" font-weight="{peso}" '
            f'fill="{cor}" text-anchor="{ancora}">{t}</text>')


def gradiente(id_, c1, c2):
    return (f'<defs><linearGradient id="{id_}" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{c1}"/><stop offset="1" stop-color="{c2}"/></linearGradient></defs>')


# The logo: a stylised Z in an orange disc beside the caption.
svg("ZORBLG01", 480, 200, gradiente("g", AZUL2, AZUL) + f'''
<rect width="480" height="200" fill="{BRANCO}"/>
<rect x="6" y="6" width="468" height="188" rx="24" fill="url(#g)"/>
<circle cx="92" cy="100" r="62" fill="{LARANJA}"/>
<path d="M62 64 H124 V78 L82 122 H124 V136 H60 V122 L102 78 H62 Z" fill="{BRANCO}"/>
{texto(300, 98, "ZORBAL", 58)}
{texto(300, 148, "PDV", 40, LARANJA)}''')

# Age check for alcoholic drinks.
svg("ANTIALCO", 320, 220, f'''
<rect width="320" height="220" fill="{BRANCO}"/>
<rect x="4" y="4" width="312" height="212" rx="18" fill="{CINZA}" stroke="{VERMELHO}" stroke-width="6"/>
<path d="M118 40 h24 v30 q18 12 18 36 v74 q0 10 -10 10 h-40 q-10 0 -10 -10 v-74 q0 -24 18 -36 z" fill="{AZUL2}"/>
<rect x="104" y="120" width="52" height="34" fill="{BRANCO}" opacity="0.85"/>
<circle cx="130" cy="118" r="78" fill="none" stroke="{VERMELHO}" stroke-width="12"/>
<line x1="75" y1="63" x2="185" y2="173" stroke="{VERMELHO}" stroke-width="12"/>
<circle cx="256" cy="110" r="44" fill="{VERMELHO}"/>
{texto(256, 126, "18+", 40)}''')

# Blocked till: a padlock and the caption.
svg("BLOQCAIXA", 480, 240, gradiente("g", "#5B6B7A", "#2F3B47") + f'''
<rect width="480" height="240" fill="url(#g)"/>
<rect x="50" y="104" width="100" height="84" rx="12" fill="{LARANJA}"/>
<path d="M70 106 v-26 a30 30 0 0 1 60 0 v26" fill="none" stroke="{CINZA}" stroke-width="14"/>
<circle cx="100" cy="138" r="11" fill="{AZUL}"/><rect x="95" y="140" width="10" height="26" fill="{AZUL}"/>
{texto(310, 118, "CAIXA", 48)}
{texto(310, 170, "BLOQUEADO", 38, LARANJA)}''')

# Frames and boxes of the main screen: stretched by the screens, so plain shapes.
svg("IMG_MOLDURA", 400, 300, gradiente("g", BRANCO, CINZA) + f'''
<rect width="400" height="300" fill="{AZUL}"/>
<rect x="8" y="8" width="384" height="284" rx="22" fill="url(#g)" stroke="{AZUL2}" stroke-width="4"/>''')
svg("IMG_MLDESCU", 400, 300, gradiente("g", "#24303C", "#121A22") + f'''
<rect width="400" height="300" fill="#0A0F14"/>
<rect x="8" y="8" width="384" height="284" rx="22" fill="url(#g)" stroke="{LARANJA}" stroke-width="4"/>''')
svg("IMG_MLDOVAL", 320, 90, gradiente("g", BRANCO, CINZA) + f'''
<rect width="320" height="90" fill="{AZUL}"/>
<rect x="5" y="5" width="310" height="80" rx="40" fill="url(#g)" stroke="{AZUL2}" stroke-width="3"/>''')
svg("rd_bt_hor", 320, 70, gradiente("g", AZUL2, AZUL) + f'''
<rect width="320" height="70" fill="{AZUL}"/>
<rect x="3" y="3" width="314" height="64" rx="16" fill="url(#g)" stroke="{LARANJA}" stroke-width="2"/>''')
svg("rd_batida", 320, 110, gradiente("g", "#FFF6E6", "#FFE0A8") + f'''
<rect width="320" height="110" fill="{AZUL}"/>
<rect x="4" y="4" width="312" height="102" rx="18" fill="url(#g)" stroke="{LARANJA}" stroke-width="3"/>''')
svg("rd_Logo", 320, 160, gradiente("g", BRANCO, CINZA) + f'''
<rect width="320" height="160" fill="{AZUL}"/>
<rect x="5" y="5" width="310" height="150" rx="24" fill="url(#g)" stroke="{AZUL2}" stroke-width="3"/>''')
svg("Rd_Mens", 520, 120, gradiente("g", "#FFFBEA", "#FFF0B8") + f'''
<rect width="520" height="120" fill="{AZUL}"/>
<rect x="4" y="4" width="512" height="112" rx="20" fill="url(#g)" stroke="{LARANJA}" stroke-width="3"/>''')
svg("prc2", 400, 120, gradiente("g", "#0E2A47", "#06182A") + f'''
<rect width="400" height="120" fill="{AZUL}"/>
<rect x="4" y="4" width="392" height="112" rx="14" fill="url(#g)" stroke="{VERDE}" stroke-width="3"/>''')

# Notice sign.
svg("exclamac", 64, 64, f'''
<path d="M32 4 L61 57 Q62 60 59 60 H5 Q2 60 3 57 Z" fill="{LARANJA}" stroke="#B06A00" stroke-width="2"/>
<rect x="28" y="20" width="8" height="24" rx="3" fill="{AZUL}"/>
<circle cx="32" cy="51" r="4.5" fill="{AZUL}"/>''')

# Cash boxes: empty, with an open sale, selected.
def caixa(nome, cor, tampa):
    svg(nome, 64, 64, f'''
<rect x="6" y="26" width="52" height="32" rx="5" fill="{cor}" stroke="#22303D" stroke-width="2"/>
<rect x="10" y="14" width="44" height="14" rx="3" fill="{tampa}" stroke="#22303D" stroke-width="2"/>
<rect x="24" y="38" width="16" height="5" rx="2" fill="#22303D"/>
<rect x="16" y="17" width="10" height="5" fill="#22303D" opacity="0.5"/><rect x="30" y="17" width="10" height="5" fill="#22303D" opacity="0.5"/>''')


caixa("cxVazio", CINZA2, CINZA)
caixa("cxUsado", LARANJA, "#FFD08A")
caixa("cxAtual", VERDE, "#9BE0B0")

# Fiscal-device logos.
svg("logoNFC", 220, 110, gradiente("g", AZUL2, AZUL) + f'''
<rect x="2" y="2" width="216" height="106" rx="16" fill="url(#g)"/>
<rect x="18" y="20" width="44" height="62" rx="4" fill="{BRANCO}"/>
<path d="M26 34 h28 M26 44 h28 M26 54 h20" stroke="{AZUL2}" stroke-width="4"/>
<circle cx="56" cy="78" r="14" fill="{VERDE}"/><path d="M49 78 l5 5 l9 -10" fill="none" stroke="{BRANCO}" stroke-width="4"/>
{texto(142, 66, "NFC-e", 36)}
{texto(142, 92, "nota do consumidor", 12, CINZA, "normal")}''')
svg("logoSAT", 220, 110, gradiente("g", "#2F8F5B", "#1B5E3A") + f'''
<rect x="2" y="2" width="216" height="106" rx="16" fill="url(#g)"/>
<rect x="16" y="26" width="54" height="50" rx="6" fill="#22303D" stroke="{BRANCO}" stroke-width="3"/>
<path d="M24 40 h12 M24 50 h20 M24 60 h14" stroke="{LARANJA}" stroke-width="4"/>
<circle cx="60" cy="36" r="4" fill="{VERDE}"/>
{texto(145, 64, "SAT", 40)}
{texto(145, 90, "CF-e", 18, "#DDF5E6")}''')

# Status icons.
def icone(nome, cor, desenho):
    svg(nome, 48, 48, f'''<circle cx="24" cy="24" r="22" fill="{cor}"/>{desenho}''')


icone("Err_Imp", VERMELHO, f'''
<rect x="13" y="18" width="22" height="12" rx="2" fill="{BRANCO}"/><rect x="17" y="11" width="14" height="8" fill="{BRANCO}"/>
<rect x="17" y="28" width="14" height="9" fill="{CINZA2}"/><path d="M30 30 l8 8 M38 30 l-8 8" stroke="{AMARELO}" stroke-width="3"/>''')
icone("Err_Pap", LARANJA, f'''
<path d="M16 10 h16 v24 l-4 -3 l-4 3 l-4 -3 l-4 3 z" fill="{BRANCO}"/>
<path d="M19 16 h10 M19 21 h10" stroke="{CINZA2}" stroke-width="2"/>
<rect x="22" y="34" width="4" height="4" fill="{BRANCO}"/>''')
icone("Err_Net", VERMELHO, f'''
<path d="M10 22 q14 -12 28 0 M15 27 q9 -8 18 0 M20 32 q4 -4 8 0" fill="none" stroke="{BRANCO}" stroke-width="3"/>
<circle cx="24" cy="36" r="2.5" fill="{BRANCO}"/><path d="M12 12 L36 38" stroke="#FFD54F" stroke-width="3"/>''')
icone("Flt_Crg", AZUL2, f'''
<path d="M24 10 v18 M16 21 l8 8 l8 -8" fill="none" stroke="{BRANCO}" stroke-width="4"/>
<rect x="13" y="33" width="22" height="4" rx="2" fill="{BRANCO}"/>
<circle cx="36" cy="13" r="6" fill="{LARANJA}"/>''')

# A placeholder photo frame with a dog's head.
svg("IMG_FOTOCAO", 200, 200, f'''
<rect width="200" height="200" rx="20" fill="{CINZA}"/>
<ellipse cx="58" cy="80" rx="22" ry="40" fill="#8D5B3A" transform="rotate(20 58 80)"/>
<ellipse cx="142" cy="80" rx="22" ry="40" fill="#8D5B3A" transform="rotate(-20 142 80)"/>
<circle cx="100" cy="105" r="52" fill="#C98B5B"/>
<ellipse cx="100" cy="130" rx="28" ry="20" fill="#F1D3B3"/>
<circle cx="80" cy="95" r="7" fill="#22303D"/><circle cx="120" cy="95" r="7" fill="#22303D"/>
<ellipse cx="100" cy="120" rx="10" ry="7" fill="#22303D"/>
<path d="M100 127 v8 M90 138 q10 8 20 0" fill="none" stroke="#22303D" stroke-width="3"/>''')
