// lang/english/countries.cpp -- English descriptions of the country table.
// One row per entry of ctry, in the order of ctry_code (tally/country.cpp):
// entry 0, the generic domains, the two-letter codes alphabetically, then
// the codes added since, alphabetically among themselves.
// Names are those of the time the codes were in use; plain ASCII only.
#include "lang/lang.h"

const char *const country_desc[COUNTRY_ROWS] = {
    "Unresolved/Unknown",                // (entry 0: no code)
    "US Commercial",                     // com
    "US Educational",                    // edu
    "US Government",                     // gov
    "International (int)",               // int
    "US Military",                       // mil
    "Network",                           // net
    "Non-Profit Organization",           // org
    "Old style Arpanet (arpa)",          // arpa
    "Nato field (nato)",                 // nato
    "Andorra",                           // ad
    "United Arab Emirates",              // ae
    "Afghanistan",                       // af
    "Antigua and Barbuda",               // ag
    "Anguilla",                          // ai
    "Albania",                           // al
    "Armenia",                           // am
    "Netherlands Antilles",              // an
    "Angola",                            // ao
    "Antarctica",                        // aq
    "Argentina",                         // ar
    "American Samoa",                    // as
    "Austria",                           // at
    "Australia",                         // au
    "Aruba",                             // aw
    "Azerbaijan",                        // az
    "Bosnia and Herzegovina",            // ba
    "Barbados",                          // bb
    "Bangladesh",                        // bd
    "Belgium",                           // be
    "Burkina Faso",                      // bf
    "Bulgaria",                          // bg
    "Bahrain",                           // bh
    "Burundi",                           // bi
    "Benin",                             // bj
    "Bermuda",                           // bm
    "Brunei Darussalam",                 // bn
    "Bolivia",                           // bo
    "Brazil",                            // br
    "Bahamas",                           // bs
    "Bhutan",                            // bt
    "Bouvet Island",                     // bv
    "Botswana",                          // bw
    "Belarus",                           // by
    "Belize",                            // bz
    "Canada",                            // ca
    "Cocos (Keeling) Islands",           // cc
    "Central African Republic",          // cf
    "Congo",                             // cg
    "Switzerland",                       // ch
    "Cote D'Ivoire (Ivory Coast)",       // ci
    "Cook Islands",                      // ck
    "Chile",                             // cl
    "Cameroon",                          // cm
    "China",                             // cn
    "Colombia",                          // co
    "Costa Rica",                        // cr
    "Czechoslovakia (former)",           // cs
    "Cuba",                              // cu
    "Cape Verde",                        // cv
    "Christmas Island",                  // cx
    "Cyprus",                            // cy
    "Czech Republic",                    // cz
    "Germany",                           // de
    "Djibouti",                          // dj
    "Denmark",                           // dk
    "Dominica",                          // dm
    "Dominican Republic",                // do
    "Algeria",                           // dz
    "Ecuador",                           // ec
    "Estonia",                           // ee
    "Egypt",                             // eg
    "Western Sahara",                    // eh
    "Eritrea",                           // er
    "Spain",                             // es
    "Ethiopia",                          // et
    "Finland",                           // fi
    "Fiji",                              // fj
    "Falkland Islands (Malvinas)",       // fk
    "Micronesia",                        // fm
    "Faroe Islands",                     // fo
    "France",                            // fr
    "France, Metropolitan",              // fx
    "Gabon",                             // ga
    "Great Britain (UK)",                // gb
    "Grenada",                           // gd
    "Georgia",                           // ge
    "French Guiana",                     // gf
    "Ghana",                             // gh
    "Gibraltar",                         // gi
    "Greenland",                         // gl
    "Gambia",                            // gm
    "Guinea",                            // gn
    "Guadeloupe",                        // gp
    "Equatorial Guinea",                 // gq
    "Greece",                            // gr
    "S. Georgia and S. Sandwich Isls.",  // gs
    "Guatemala",                         // gt
    "Guam",                              // gu
    "Guinea-Bissau",                     // gw
    "Guyana",                            // gy
    "Hong Kong",                         // hk
    "Heard and McDonald Islands",        // hm
    "Honduras",                          // hn
    "Croatia (Hrvatska)",                // hr
    "Haiti",                             // ht
    "Hungary",                           // hu
    "Indonesia",                         // id
    "Ireland",                           // ie
    "Israel",                            // il
    "India",                             // in
    "British Indian Ocean Territory",    // io
    "Iraq",                              // iq
    "Iran",                              // ir
    "Iceland",                           // is
    "Italy",                             // it
    "Jamaica",                           // jm
    "Jordan",                            // jo
    "Japan",                             // jp
    "Kenya",                             // ke
    "Kyrgyzstan",                        // kg
    "Cambodia",                          // kh
    "Kiribati",                          // ki
    "Comoros",                           // km
    "St. Kitts and Nevis",               // kn
    "Korea (North)",                     // kp
    "Korea (South)",                     // kr
    "Kuwait",                            // kw
    "Cayman Islands",                    // ky
    "Kazakhstan",                        // kz
    "Laos",                              // la
    "Lebanon",                           // lb
    "St. Lucia",                         // lc
    "Liechtenstein",                     // li
    "Sri Lanka",                         // lk
    "Liberia",                           // lr
    "Lesotho",                           // ls
    "Lithuania",                         // lt
    "Luxembourg",                        // lu
    "Latvia",                            // lv
    "Libya",                             // ly
    "Morocco",                           // ma
    "Monaco",                            // mc
    "Moldova",                           // md
    "Madagascar",                        // mg
    "Marshall Islands",                  // mh
    "Macedonia",                         // mk
    "Mali",                              // ml
    "Myanmar",                           // mm
    "Mongolia",                          // mn
    "Macau",                             // mo
    "Northern Mariana Islands",          // mp
    "Martinique",                        // mq
    "Mauritania",                        // mr
    "Montserrat",                        // ms
    "Malta",                             // mt
    "Mauritius",                         // mu
    "Maldives",                          // mv
    "Malawi",                            // mw
    "Mexico",                            // mx
    "Malaysia",                          // my
    "Mozambique",                        // mz
    "Namibia",                           // na
    "New Caledonia",                     // nc
    "Niger",                             // ne
    "Norfolk Island",                    // nf
    "Nigeria",                           // ng
    "Nicaragua",                         // ni
    "Netherlands",                       // nl
    "Norway",                            // no
    "Nepal",                             // np
    "Nauru",                             // nr
    "Neutral Zone",                      // nt
    "Niue",                              // nu
    "New Zealand (Aotearoa)",            // nz
    "Oman",                              // om
    "Panama",                            // pa
    "Peru",                              // pe
    "French Polynesia",                  // pf
    "Papua New Guinea",                  // pg
    "Philippines",                       // ph
    "Pakistan",                          // pk
    "Poland",                            // pl
    "St. Pierre and Miquelon",           // pm
    "Pitcairn",                          // pn
    "Puerto Rico",                       // pr
    "Portugal",                          // pt
    "Palau",                             // pw
    "Paraguay",                          // py
    "Qatar",                             // qa
    "Reunion",                           // re
    "Romania",                           // ro
    "Russian Federation",                // ru
    "Rwanda",                            // rw
    "Saudi Arabia",                      // sa
    "Solomon Islands",                   // sb
    "Seychelles",                        // sc
    "Sudan",                             // sd
    "Sweden",                            // se
    "Singapore",                         // sg
    "St. Helena",                        // sh
    "Slovenia",                          // si
    "Svalbard and Jan Mayen Islands",    // sj
    "Slovak Republic",                   // sk
    "Sierra Leone",                      // sl
    "San Marino",                        // sm
    "Senegal",                           // sn
    "Somalia",                           // so
    "Suriname",                          // sr
    "Sao Tome and Principe",             // st
    "USSR (former)",                     // su
    "El Salvador",                       // sv
    "Syria",                             // sy
    "Swaziland",                         // sz
    "Turks and Caicos Islands",          // tc
    "Chad",                              // td
    "French Southern Territories",       // tf
    "Togo",                              // tg
    "Thailand",                          // th
    "Tajikistan",                        // tj
    "Tokelau",                           // tk
    "Turkmenistan",                      // tm
    "Tunisia",                           // tn
    "Tonga",                             // to
    "East Timor",                        // tp
    "Turkey",                            // tr
    "Trinidad and Tobago",               // tt
    "Tuvalu",                            // tv
    "Taiwan",                            // tw
    "Tanzania",                          // tz
    "Ukraine",                           // ua
    "Uganda",                            // ug
    "United Kingdom",                    // uk
    "US Minor Outlying Islands",         // um
    "United States",                     // us
    "Uruguay",                           // uy
    "Uzbekistan",                        // uz
    "Vatican City State (Holy See)",     // va
    "St. Vincent and the Grenadines",    // vc
    "Venezuela",                         // ve
    "Virgin Islands (British)",          // vg
    "Virgin Islands (U.S.)",             // vi
    "Viet Nam",                          // vn
    "Vanuatu",                           // vu
    "Wallis and Futuna Islands",         // wf
    "Samoa",                             // ws
    "Yemen",                             // ye
    "Mayotte",                           // yt
    "Yugoslavia",                        // yu
    "South Africa",                      // za
    "Zambia",                            // zm
    "Zaire",                             // zr
    "Zimbabwe",                          // zw
    // added since: codes the address databases return, domains of today
    "Ascension Island",                  // ac
    "Aland Islands",                     // ax
    "St. Barthelemy",                    // bl
    "Bonaire, Sint Eustatius and Saba",  // bq
    "Congo (Democratic Republic)",       // cd
    "Curacao",                           // cw
    "European Union",                    // eu
    "Guernsey",                          // gg
    "Isle of Man",                       // im
    "Jersey",                            // je
    "Montenegro",                        // me
    "St. Martin (French part)",          // mf
    "Palestine",                         // ps
    "Serbia",                            // rs
    "South Sudan",                       // ss
    "Sint Maarten (Dutch part)",         // sx
    "Timor-Leste",                       // tl
    "Kosovo",                            // xk
};
