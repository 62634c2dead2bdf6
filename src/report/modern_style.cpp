// report/modern_style.cpp -- the style sheet inside every modern page. Light
// colours, or dark ones when the reader's system asks for them; every text
// colour stands at least 4.5:1 against its background in both (the figures
// in the comments, from the WCAG formula). One column on a narrow screen,
// two on a wide one; a table wider than the screen scrolls in its own box,
// so the page itself never scrolls sideways.
extern const char *const modern_style;

const char *const modern_style =
    // Light: text 16.6:1 on the page, 14.6:1 on the headings' grey and 13.4:1
    // on a group row; muted text 6.9:1, 6.1:1 and 5.6:1; links 6.4:1, 5.6:1
    // and 5.2:1.
    ":root{--bg:#fff;--fg:#1b1f24;--muted:#525b66;--line:#d5dae0;--head:#eef1f4;"
    "--group:#e6e6f2;--link:#0b57d0;--hits:#2e8540;--files:#1f6fd1;--sites:#d9730d;"
    "--traffic:#c9302c;--other:#c3c8cf}"
    // Dark: text 14.6:1, 12.2:1 and 11.7:1; muted 8.1:1, 6.7:1 and 6.5:1;
    // links 8.4:1, 7.0:1 and 6.7:1.
    "@media (prefers-color-scheme:dark){:root{--bg:#15181c;--fg:#e6e9ed;--muted:#a7b0ba;"
    "--line:#3a4048;--head:#232830;--group:#262a3b;--link:#8ab4f8;--hits:#57c26f;"
    "--files:#6ea8f7;--sites:#f5a04a;--traffic:#f07b72;--other:#5b6470}}"
    "*{box-sizing:border-box}"
    "html{-webkit-text-size-adjust:100%;text-size-adjust:100%}"
    "body{margin:0;background:var(--bg);color:var(--fg);"
    "font:15px/1.45 system-ui,-apple-system,\"Segoe UI\",Roboto,\"Noto Sans\",sans-serif}"
    "header,nav,main,footer{max-width:1600px;margin:0 auto;padding:0 16px}"
    "header{padding-top:16px}"
    "h1{font-size:1.5rem;line-height:1.2;margin:0 0 .3em;overflow-wrap:anywhere}"
    "h2{font-size:1.1rem;margin:0 0 .6em}"
    "h3{font-size:1rem;margin:1em 0 .4em}"
    ".meta{color:var(--muted);margin:0}"
    "a{color:var(--link)}"
    "nav ul{list-style:none;display:flex;flex-wrap:wrap;gap:4px 16px;margin:12px 0;padding:0}"
    "main{display:grid;grid-template-columns:repeat(auto-fit,minmax(min(100%,34rem),1fr));"
    "gap:16px;padding-bottom:16px}"
    "section{border:1px solid var(--line);border-radius:8px;padding:12px;min-width:0}"
    "section.wide{grid-column:1/-1}"
    ".pair{display:flex;flex-wrap:wrap;gap:16px;align-items:flex-start}"
    ".pair>*{flex:1 1 26rem;min-width:0}"
    ".scroll{overflow-x:auto;max-width:100%}"
    ".scroll:focus-visible{outline:2px solid var(--link)}"
    "table{border-collapse:collapse;width:100%;font-variant-numeric:tabular-nums}"
    "th,td{padding:3px 8px;border-bottom:1px solid var(--line);text-align:right;"
    "white-space:nowrap;vertical-align:top}"
    "th{background:var(--head);font-weight:600}"
    "td.pc{color:var(--muted)}"
    ".name{text-align:left;white-space:normal;overflow-wrap:anywhere;min-width:12rem}"
    "thead th{text-align:center}"
    "tbody th{text-align:left;font-weight:400;background:none;white-space:normal}"
    "tbody th[colspan]{background:var(--head);font-weight:600}"
    "tr.group{background:var(--group)}"
    "tfoot th,tfoot td{font-weight:600;border-top:2px solid var(--line)}"
    ".c-hits{box-shadow:inset 0 -3px var(--hits)}.c-files{box-shadow:inset 0 -3px var(--files)}"
    ".c-sites{box-shadow:inset 0 -3px var(--sites)}"
    ".c-traffic{box-shadow:inset 0 -3px var(--traffic)}"
    "figure{margin:0 0 12px}"
    "svg{display:block;width:100%;height:auto}"
    "svg text{fill:var(--fg);font-size:11px}"
    "svg .we{font-weight:700}"
    // On a phone the drawing is scaled down by about half: larger labels,
    // every second one of the days and hours.
    "@media (max-width:600px){svg text{font-size:16px}svg .l2{display:none}}"
    "svg .ax{stroke:var(--line);stroke-width:1}"
    ".b-hits{fill:var(--hits)}.b-files{fill:var(--files)}.b-sites{fill:var(--sites)}"
    ".b-traffic{fill:var(--traffic)}.b-other{fill:var(--other)}"
    ".p0{fill:#2e8540;background:#2e8540}.p1{fill:#d9730d;background:#d9730d}"
    ".p2{fill:#1f6fd1;background:#1f6fd1}.p3{fill:#c9302c;background:#c9302c}"
    ".p4{fill:#13a3a8;background:#13a3a8}.p5{fill:#c7a600;background:#c7a600}"
    ".p6{fill:#7b3fa0;background:#7b3fa0}.p7{fill:#6bb38a;background:#6bb38a}"
    ".p8{fill:#c2378f;background:#c2378f}.p9{fill:#b07a4a;background:#b07a4a}"
    ".p10{fill:var(--other);background:var(--other)}"
    ".legend{list-style:none;display:flex;flex-wrap:wrap;gap:4px 16px;margin:6px 0 0;padding:0}"
    ".legend li{display:flex;align-items:center;gap:6px}"
    ".sw{display:inline-block;width:12px;height:12px;border-radius:2px}"
    ".sw.b-hits{background:var(--hits)}.sw.b-files{background:var(--files)}"
    ".sw.b-sites{background:var(--sites)}.sw.b-traffic{background:var(--traffic)}"
    ".pie{max-width:260px;margin:0 auto}"
    "footer{color:var(--muted);padding-bottom:24px}"
    "footer p{margin:0}";
