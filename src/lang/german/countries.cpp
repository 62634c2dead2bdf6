// lang/german/countries.cpp -- German descriptions of the country table.
// One row per entry of ctry, in the order of ctry_code (tally/country.cpp):
// entry 0, the generic domains, the two-letter codes alphabetically, then
// the codes added since, alphabetically among themselves.
// Plain ASCII only: umlauts are written as two letters (ae, oe, ue), sharp s as ss.
#include "lang/lang.h"

const char *const country_desc[COUNTRY_ROWS] = {
    "Unbekannte Adressen",                        // (entry 0: no code)
    "Firmen (COM)",                               // com
    "USA-Univers./Schulen",                       // edu
    "USA-Behoerden",                              // gov
    "Intern. Einrichtungen",                      // int
    "USA-Militaer",                               // mil
    "Netzwerke (NET)",                            // net
    "Organisationen (ORG)",                       // org
    "Alte Arpanet-Adresse",                       // arpa
    "NATO-Adressen",                              // nato
    "Andorra",                                    // ad
    "Vereinigte Arabische Emirate",               // ae
    "Afghanistan",                                // af
    "Antigua und Barbuda",                        // ag
    "Anguilla",                                   // ai
    "Albanien",                                   // al
    "Armenien",                                   // am
    "Niederlaendische Antillen",                  // an
    "Angola",                                     // ao
    "Antarktis",                                  // aq
    "Argentinien",                                // ar
    "Amerikanisch-Samoa",                         // as
    "Oesterreich",                                // at
    "Australien",                                 // au
    "Aruba",                                      // aw
    "Aserbaidschan",                              // az
    "Bosnien und Herzegowina",                    // ba
    "Barbados",                                   // bb
    "Bangladesch",                                // bd
    "Belgien",                                    // be
    "Burkina Faso",                               // bf
    "Bulgarien",                                  // bg
    "Bahrain",                                    // bh
    "Burundi",                                    // bi
    "Benin",                                      // bj
    "Bermuda",                                    // bm
    "Brunei Darussalam",                          // bn
    "Bolivien",                                   // bo
    "Brasilien",                                  // br
    "Bahamas",                                    // bs
    "Bhutan",                                     // bt
    "Bouvetinsel",                                // bv
    "Botsuana",                                   // bw
    "Weissrussland",                              // by
    "Belize",                                     // bz
    "Kanada",                                     // ca
    "Kokos-Inseln",                               // cc
    "Zentralafrikanische Republik",               // cf
    "Kongo",                                      // cg
    "Schweiz",                                    // ch
    "Elfenbeinkueste",                            // ci
    "Cookinseln",                                 // ck
    "Chile",                                      // cl
    "Kamerun",                                    // cm
    "China",                                      // cn
    "Kolumbien",                                  // co
    "Costa Rica",                                 // cr
    "Tschechoslowakei",                           // cs
    "Kuba",                                       // cu
    "Kap Verde",                                  // cv
    "Weihnachtsinsel",                            // cx
    "Zypern",                                     // cy
    "Tschechische Republik",                      // cz
    "Deutschland",                                // de
    "Dschibuti",                                  // dj
    "Daenemark",                                  // dk
    "Dominica",                                   // dm
    "Dominikanische Republik",                    // do
    "Algerien",                                   // dz
    "Ecuador",                                    // ec
    "Estland",                                    // ee
    "Aegypten",                                   // eg
    "Westsahara",                                 // eh
    "Eritrea",                                    // er
    "Spanien",                                    // es
    "Aethiopien",                                 // et
    "Finnland",                                   // fi
    "Fidschi",                                    // fj
    "Falkland Inseln",                            // fk
    "Mikronesien",                                // fm
    "Faeroeer",                                   // fo
    "Frankreich",                                 // fr
    "Frankreich, Metropolitan",                   // fx
    "Gabun",                                      // ga
    "Grossbritannien (alt)",                      // gb
    "Grenada",                                    // gd
    "Georgien",                                   // ge
    "Franzoesisch-Guayana",                       // gf
    "Ghana",                                      // gh
    "Gibraltar",                                  // gi
    "Groenland",                                  // gl
    "Gambia",                                     // gm
    "Guinea",                                     // gn
    "Guadeloupe",                                 // gp
    "Aequatorialguinea",                          // gq
    "Griechenland",                               // gr
    "Georgien und Sandwich Inseln",               // gs
    "Guatemala",                                  // gt
    "Guam",                                       // gu
    "Guinea-Bissau",                              // gw
    "Guyana",                                     // gy
    "Hongkong",                                   // hk
    "Heard und McDonaldinseln",                   // hm
    "Honduras",                                   // hn
    "Kroatien (Hrvatska)",                        // hr
    "Haiti",                                      // ht
    "Ungarn",                                     // hu
    "Indonesien",                                 // id
    "Irland",                                     // ie
    "Israel",                                     // il
    "Indien",                                     // in
    "Britisches Territorium im Indischen Ozean",  // io
    "Irak",                                       // iq
    "Iran",                                       // ir
    "Island",                                     // is
    "Italien",                                    // it
    "Jamaika",                                    // jm
    "Jordanien",                                  // jo
    "Japan",                                      // jp
    "Kenia",                                      // ke
    "Kirgisistan",                                // kg
    "Kambodscha",                                 // kh
    "Kiribati",                                   // ki
    "Komoren",                                    // km
    "St. Kitts und Nevis",                        // kn
    "Korea (Nord)",                               // kp
    "Korea (Sued)",                               // kr
    "Kuwait",                                     // kw
    "Kaimaninseln",                               // ky
    "Kasachstan",                                 // kz
    "Laos",                                       // la
    "Libanon",                                    // lb
    "St. Lucia",                                  // lc
    "Liechtenstein",                              // li
    "Sri Lanka",                                  // lk
    "Liberia",                                    // lr
    "Lesotho",                                    // ls
    "Litauen",                                    // lt
    "Luxemburg",                                  // lu
    "Lettland",                                   // lv
    "Libyen",                                     // ly
    "Marokko",                                    // ma
    "Monaco",                                     // mc
    "Moldawien",                                  // md
    "Madagaskar",                                 // mg
    "Marshallinseln",                             // mh
    "Mazedonien",                                 // mk
    "Mali",                                       // ml
    "Myanmar",                                    // mm
    "Mongolei",                                   // mn
    "Macau",                                      // mo
    "Noerdliche Marianen",                        // mp
    "Martinique",                                 // mq
    "Mauretanien",                                // mr
    "Montserrat",                                 // ms
    "Malta",                                      // mt
    "Mauritius",                                  // mu
    "Malediven",                                  // mv
    "Malawi",                                     // mw
    "Mexiko",                                     // mx
    "Malaysia",                                   // my
    "Mosambik",                                   // mz
    "Namibia",                                    // na
    "Neukaledonien",                              // nc
    "Niger",                                      // ne
    "Norfolkinsel",                               // nf
    "Nigeria",                                    // ng
    "Nicaragua",                                  // ni
    "Niederlande",                                // nl
    "Norwegen",                                   // no
    "Nepal",                                      // np
    "Nauru",                                      // nr
    "Neutrale Zone",                              // nt
    "Niue",                                       // nu
    "Neuseeland",                                 // nz
    "Oman",                                       // om
    "Panama",                                     // pa
    "Peru",                                       // pe
    "Franzoesisch-Polynesien",                    // pf
    "Papua-Neuguinea",                            // pg
    "Philippinen",                                // ph
    "Pakistan",                                   // pk
    "Polen",                                      // pl
    "St. Pierre und Miquelon",                    // pm
    "Pitcairninseln",                             // pn
    "Puerto Rico",                                // pr
    "Portugal",                                   // pt
    "Palau",                                      // pw
    "Paraguay",                                   // py
    "Katar",                                      // qa
    "Reunion",                                    // re
    "Rumaenien",                                  // ro
    "Russische Foederation",                      // ru
    "Ruanda",                                     // rw
    "Saudi-Arabien",                              // sa
    "Salomonen",                                  // sb
    "Seychellen",                                 // sc
    "Sudan",                                      // sd
    "Schweden",                                   // se
    "Singapur",                                   // sg
    "St. Helena",                                 // sh
    "Slowenien",                                  // si
    "Svalbard und Jan Mayen",                     // sj
    "Slowakische Republik",                       // sk
    "Sierra Leone",                               // sl
    "San Marino",                                 // sm
    "Senegal",                                    // sn
    "Somalia",                                    // so
    "Suriname",                                   // sr
    "Sao Tome und Principe",                      // st
    "USSR (alt)",                                 // su
    "El Salvador",                                // sv
    "Syrien",                                     // sy
    "Swasiland",                                  // sz
    "Turks- und Caicosinseln",                    // tc
    "Tschad",                                     // td
    "Franzoesische Suedgebiete",                  // tf
    "Togo",                                       // tg
    "Thailand",                                   // th
    "Tadschikistan",                              // tj
    "Tokelau",                                    // tk
    "Turkmenistan",                               // tm
    "Tunesien",                                   // tn
    "Tonga",                                      // to
    "Ost-Timor",                                  // tp
    "Tuerkei",                                    // tr
    "Trinidad und Tobago",                        // tt
    "Tuvalu",                                     // tv
    "Taiwan",                                     // tw
    "Tansania",                                   // tz
    "Ukraine",                                    // ua
    "Uganda (alt)",                               // ug
    "England",                                    // uk
    "USA Inseln",                                 // um
    "USA",                                        // us
    "Uruguay",                                    // uy
    "Usbekistan",                                 // uz
    "Vatikan",                                    // va
    "St. Vincent und die Grenadinen",             // vc
    "Venezuela",                                  // ve
    "Jungerninseln (Britisch)",                   // vg
    "Jungferninseln (U.S.)",                      // vi
    "Vietnam",                                    // vn
    "Vanuatu",                                    // vu
    "Wallis und Futuna",                          // wf
    "Samoa",                                      // ws
    "Jemen",                                      // ye
    "Mayotte",                                    // yt
    "Jugoslawien (Serbien)",                      // yu
    "Suedafrika",                                 // za
    "Sambia",                                     // zm
    "Zaire",                                      // zr
    "Simbabwe",                                   // zw
    // added since: codes the address databases return, domains of today
    "Ascension",                                  // ac
    "Aland-Inseln",                               // ax
    "St. Barthelemy",                             // bl
    "Bonaire, Sint Eustatius und Saba",           // bq
    "Kongo (Demokratische Republik)",             // cd
    "Curacao",                                    // cw
    "Europaeische Union",                         // eu
    "Guernsey",                                   // gg
    "Insel Man",                                  // im
    "Jersey",                                     // je
    "Montenegro",                                 // me
    "St. Martin (franzoesischer Teil)",           // mf
    "Palaestina",                                 // ps
    "Serbien",                                    // rs
    "Suedsudan",                                  // ss
    "Sint Maarten (niederlaendischer Teil)",      // sx
    "Timor-Leste",                                // tl
    "Kosovo",                                     // xk
};
