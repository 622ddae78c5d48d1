/*
 * Maps message keys to English and Croatian text, with placeholders written as {name}, so that
 * help and error texts come out in the user's language. message looks a key up in one constant
 * table, takes the Croatian text only when the language is exactly "hr", and fills each
 * placeholder from the supplied name/value pairs. A key missing from the table comes back as its
 * own text rather than as an empty string. has_message answers the same lookup without building a
 * text, so a caller can choose a fallback key before asking for the message.
 */
#include "cli/messages.h"

#include <algorithm>

namespace kestro::cli {
namespace {

// One row of the table. All three views point at string literals in a constexpr array, so the data
// has static storage and any pointer that find returns stays valid for the whole run.
struct Entry {
  // Matched exactly and with letter case, as a whole string. find stops at the first matching row,
  // so a later row with the same key would never be used.
  std::string_view key;
  // The text for every language other than "hr", including an empty language and any unknown one.
  std::string_view en;
  // Used only when the language compares equal to "hr". A longer tag such as "hr-HR" does not
  // match and gets the English text.
  std::string_view hr;
};

// Keys are the program's own; placeholders in braces. Keep the two languages in step.
constexpr Entry kMessages[] = {
    {"help.overview",
     "Usage: kestro-cli [OPTIONS] COMMAND [ARGUMENTS]\n"
     "\n"
     "What should I do now? KESTRO. in the terminal, over the same data as the desktop program.\n"
     "\n"
     "Everyday commands:\n"
     "  now [--minutes 10|30|60] [--pick 1|2]   the next action, why, and what else would do\n"
     "  done [REF] | later | not-today          answer the suggestion that now showed last\n"
     "  add TITLE [--due DATE] [--important] [--estimate MINUTES] [--repeat RULE]\n"
     "  tasks                                   open and recently done tasks, with their REF\n"
     "  done REF | reopen REF | rm REF | restore REF\n"
     "  edit REF [--title T] [--due DATE|--no-due] [--important|--normal]\n"
     "           [--estimate N|--no-estimate] [--repeat RULE]\n"
     "\n"
     "Data:\n"
     "  backup FILE [--force]   a consistent copy of the data, also while it is in use\n"
     "  backups                 the daily backups the desktop program keeps, with date and size\n"
     "  restore FILE [--force]  put a backup back (the data before it is kept as a backup)\n"
     "  export                  every task, plan, answer and session as one JSON document\n"
     "  import FILE [--merge]   read back what export wrote\n"
     "\n"
     "For scripts and the desktop program's pages:\n"
     "  call COMMAND [ARGS_JSON] [--window main|float] [--events]\n"
     "  commands                the command names that call takes, with their arguments\n"
     "\n"
     "Options:\n"
     "  --data-dir DIR          the data directory (default: $XDG_DATA_HOME/app.kestro.desktop)\n"
     "  --color=auto|always|never\n"
     "                          colour (auto: on a terminal, unless NO_COLOR is set or TERM=dumb)\n"
     "  -h, --help              this text; help COMMAND explains one command\n"
     "  -V, --version           the program's version\n"
     "  --                      ends the options: add -- \"-5 minutes of stretching\"\n"
     "\n"
     "DATE: today, tomorrow, a weekday (the next such day), \"next week\", +N (in N days)\n"
     "or YYYY-MM-DD. REF: the short reference that tasks shows, or a task's whole id.\n"
     "RULE: daily, weekdays, weekly, monthly, N-days (N from 2 to 365) or never.\n"
     "\n"
     "Exit status: 0 success, 1 the command failed (its error on standard error),\n"
     "2 usage error (nothing was changed).\n"
     "",
     "Upotreba: kestro-cli [OPCIJE] NAREDBA [ARGUMENTI]\n"
     "\n"
     "Što da sada napravim? KESTRO. u terminalu, nad istim podacima kao desktop program.\n"
     "\n"
     "Svakodnevne naredbe:\n"
     "  now [--minutes 10|30|60] [--pick 1|2]   sljedeći korak, zašto, i što bi još išlo\n"
     "  done [REF] | later | not-today          odgovor na prijedlog koji je now zadnji pokazao\n"
     "  add NASLOV [--due DATUM] [--important] [--estimate MINUTE] [--repeat PRAVILO]\n"
     "  tasks                                   otvoreni i nedavno gotovi zadaci, s oznakom REF\n"
     "  done REF | reopen REF | rm REF | restore REF\n"
     "  edit REF [--title T] [--due DATUM|--no-due] [--important|--normal]\n"
     "           [--estimate N|--no-estimate] [--repeat PRAVILO]\n"
     "\n"
     "Podaci:\n"
     "  backup DATOTEKA [--force]   dosljedna kopija podataka, i dok su u upotrebi\n"
     "  backups                     dnevne sigurnosne kopije desktop programa, s datumom i "
     "veličinom\n"
     "  restore DATOTEKA [--force]  vrati sigurnosnu kopiju (dotadašnji podaci čuvaju se kao "
     "kopija)\n"
     "  export                      svi zadaci, planovi, odgovori i sesije kao jedan JSON "
     "dokument\n"
     "  import DATOTEKA [--merge]   učitaj natrag ono što je export zapisao\n"
     "\n"
     "Za skripte i stranice desktop programa:\n"
     "  call NAREDBA [ARGS_JSON] [--window main|float] [--events]\n"
     "  commands                    nazivi naredbi koje call prima, s argumentima\n"
     "\n"
     "Opcije:\n"
     "  --data-dir MAPA             mapa s podacima (zadano: $XDG_DATA_HOME/app.kestro.desktop)\n"
     "  --color=auto|always|never   boje (auto: na terminalu, osim uz NO_COLOR ili TERM=dumb)\n"
     "  -h, --help                  ovaj tekst; help NAREDBA objašnjava jednu naredbu\n"
     "  -V, --version               inačica programa\n"
     "  --                          kraj opcija: add -- \"-5 minuta istezanja\"\n"
     "\n"
     "DATUM: today/danas, tomorrow/sutra, dan u tjednu (sljedeći takav dan), \"next week\"\n"
     "(ili \"idući tjedan\"), +N (za N dana) ili GGGG-MM-DD. REF: kratka oznaka koju pokazuje\n"
     "tasks, ili cijeli id zadatka. PRAVILO: daily (svaki dan), weekdays (radnim danima),\n"
     "weekly (svaki tjedan), monthly (svaki mjesec), N-days (svakih N dana, N od 2 do 365)\n"
     "ili never (ne ponavlja se).\n"
     "\n"
     "Izlazni status: 0 uspjeh, 1 naredba nije uspjela (greška na standardnom izlazu za greške),\n"
     "2 pogrešna upotreba (ništa nije promijenjeno).\n"
     ""},
    {"help.now",
     "Usage: kestro-cli now [--minutes 10|30|60] [--pick 1|2]\n"
     "\n"
     "Shows the next action, its reason and up to two alternatives, and remembers what it showed:\n"
     "done, later and not-today answer exactly that suggestion.\n"
     "  --minutes N   how much time you have (10, 30 or 60 minutes)\n"
     "  --pick N      \"something else\": set the shown suggestion aside and take alternative N\n"
     "",
     "Upotreba: kestro-cli now [--minutes 10|30|60] [--pick 1|2]\n"
     "\n"
     "Pokazuje sljedeći korak, razlog i do dvije alternative te pamti što je pokazao:\n"
     "done, later i not-today odgovaraju upravo na taj prijedlog.\n"
     "  --minutes N   koliko vremena imaš (10, 30 ili 60 minuta)\n"
     "  --pick N      \"nešto drugo\": ostavi pokazani prijedlog i uzmi alternativu N\n"
     ""},
    {"help.add",
     "Usage: kestro-cli add TITLE [--due DATE] [--important] [--estimate MINUTES]\n"
     "                      [--repeat RULE]\n"
     "\n"
     "Adds a task and echoes the due date it understood. DATE: today, tomorrow, a weekday,\n"
     "\"next week\", +N or YYYY-MM-DD. Put -- before a title that begins with \"-\".\n"
     "\n"
     "--repeat: the task comes back when it is done, as a new task due on the rule's next\n"
     "date after its due date and not before today. RULE: daily, weekdays (Monday to Friday),\n"
     "weekly (on the due date's weekday), monthly (on the due date's day, or the month's last\n"
     "day where it is shorter), N-days (every N days, 2 to 365) or never.\n"
     "",
     "Upotreba: kestro-cli add NASLOV [--due DATUM] [--important] [--estimate MINUTE]\n"
     "                         [--repeat PRAVILO]\n"
     "\n"
     "Dodaje zadatak i ispisuje datum koji je razumio. DATUM: danas, sutra, dan u tjednu,\n"
     "\"idući tjedan\", +N ili GGGG-MM-DD. Stavi -- ispred naslova koji počinje s \"-\".\n"
     "\n"
     "--repeat: zadatak se vraća kad je gotov, kao novi zadatak s rokom na sljedeći datum\n"
     "pravila nakon njegova roka, ne prije danas. PRAVILO: daily (svaki dan), weekdays\n"
     "(od ponedjeljka do petka), weekly (na dan u tjednu iz roka), monthly (na dan u mjesecu\n"
     "iz roka, ili zadnji dan kraćeg mjeseca), N-days (svakih N dana, od 2 do 365) ili never.\n"
     ""},
    {"help.tasks",
     "Usage: kestro-cli tasks\n"
     "\n"
     "Lists the open tasks (due first) and the recently done ones. The reference in brackets\n"
     "names a task for done, reopen, edit, rm and restore.\n"
     "",
     "Upotreba: kestro-cli tasks\n"
     "\n"
     "Ispisuje otvorene zadatke (prvo one s rokom) i nedavno gotove. Oznaka u zagradama\n"
     "imenuje zadatak za done, reopen, edit, rm i restore.\n"
     ""},
    {"help.done",
     "Usage: kestro-cli done [REF]\n"
     "\n"
     "Without REF: marks done the suggestion that now showed last (if it is still current).\n"
     "With REF: marks that task done.\n"
     "",
     "Upotreba: kestro-cli done [REF]\n"
     "\n"
     "Bez REF: označava gotovim prijedlog koji je now zadnji pokazao (ako je još aktualan).\n"
     "S REF: označava taj zadatak gotovim.\n"
     ""},
    {"help.later",
     "Usage: kestro-cli later\n"
     "\n"
     "Puts off the suggestion that now showed last for two hours.\n"
     "",
     "Upotreba: kestro-cli later\n"
     "\n"
     "Odgađa prijedlog koji je now zadnji pokazao za dva sata.\n"
     ""},
    {"help.not-today",
     "Usage: kestro-cli not-today\n"
     "\n"
     "Sets the suggestion that now showed last aside until tomorrow.\n"
     "",
     "Upotreba: kestro-cli not-today\n"
     "\n"
     "Ostavlja prijedlog koji je now zadnji pokazao za sutra.\n"
     ""},
    {"help.reopen",
     "Usage: kestro-cli reopen REF\n"
     "\n"
     "Opens a done task again. A repeating task's next occurrence, added when it was done,\n"
     "goes again while nobody changed it.\n"
     "",
     "Upotreba: kestro-cli reopen REF\n"
     "\n"
     "Ponovno otvara gotov zadatak. Sljedeće ponavljanje, dodano kad je zadatak bio gotov,\n"
     "uklanja se ako ga nitko nije mijenjao.\n"
     ""},
    {"help.edit",
     "Usage: kestro-cli edit REF [--title T] [--due DATE|--no-due] [--important|--normal]\n"
     "                      [--estimate N|--no-estimate] [--repeat RULE]\n"
     "\n"
     "Changes the given fields of a task and keeps the others. --repeat never stops the task\n"
     "from repeating; a done task given a rule gets its next occurrence at once.\n"
     "",
     "Upotreba: kestro-cli edit REF [--title T] [--due DATUM|--no-due] [--important|--normal]\n"
     "                          [--estimate N|--no-estimate] [--repeat PRAVILO]\n"
     "\n"
     "Mijenja zadana polja zadatka, a ostala zadržava. --repeat never zaustavlja ponavljanje;\n"
     "gotov zadatak kojem se zada pravilo odmah dobiva sljedeće ponavljanje.\n"
     ""},
    {"help.rm",
     "Usage: kestro-cli rm REF\n"
     "\n"
     "Deletes a task (a repeating task stops repeating); kestro-cli restore REF brings it\n"
     "back with its rule.\n"
     "",
     "Upotreba: kestro-cli rm REF\n"
     "\n"
     "Briše zadatak (zadatak koji se ponavlja prestaje se ponavljati); kestro-cli restore REF\n"
     "ga vraća s pravilom.\n"
     ""},
    {"help.restore",
     "Usage: kestro-cli restore REF\n"
     "       kestro-cli restore FILE [--force]\n"
     "\n"
     "With a task reference: brings back a deleted task.\n"
     "\n"
     "With a file (see kestro-cli backups): puts that backup back in place of the data. The\n"
     "data it replaces is first copied to the backups folder. Replacing data that holds\n"
     "records needs --force; while the desktop program runs, quit it first (kestro --quit).\n"
     "A file name made only of hex digits reads as a reference: write it as ./NAME.\n"
     "",
     "Upotreba: kestro-cli restore REF\n"
     "          kestro-cli restore DATOTEKA [--force]\n"
     "\n"
     "S oznakom zadatka: vraća obrisani zadatak.\n"
     "\n"
     "S datotekom (vidi kestro-cli backups): vraća tu sigurnosnu kopiju umjesto podataka.\n"
     "Podaci koje zamjenjuje prvo se kopiraju u mapu sa sigurnosnim kopijama. Zamjena podataka\n"
     "koji sadrže zapise traži --force; dok desktop program radi, prvo ga zatvori\n"
     "(kestro --quit). Naziv datoteke od samih heksadekadskih znamenki čita se kao oznaka:\n"
     "napiši ga kao ./NAZIV.\n"
     ""},
    {"help.backup",
     "Usage: kestro-cli backup FILE [--force]\n"
     "\n"
     "Writes a consistent copy of the data to FILE, also while the desktop program uses it.\n"
     "Refuses to overwrite FILE unless --force is given. The copy opens like any data file:\n"
     "put it in a directory as kestro.db and use --data-dir.\n"
     "",
     "Upotreba: kestro-cli backup DATOTEKA [--force]\n"
     "\n"
     "Zapisuje dosljednu kopiju podataka u DATOTEKU, i dok ih desktop program koristi.\n"
     "Ne prepisuje postojeću datoteku bez --force. Kopija se otvara kao i svaka datoteka\n"
     "s podacima: stavi je u mapu kao kestro.db i upotrijebi --data-dir.\n"
     ""},
    {"help.backups",
     "Usage: kestro-cli backups\n"
     "\n"
     "Lists the backups in the data directory's backups folder, newest first, with date, size\n"
     "and file. The desktop program writes one a day while it runs and keeps the last 7 daily\n"
     "and 4 weekly ones; restore also leaves a copy there of the data it replaced.\n"
     "",
     "Upotreba: kestro-cli backups\n"
     "\n"
     "Ispisuje sigurnosne kopije iz mape backups u mapi s podacima, najnovije prve, s datumom,\n"
     "veličinom i datotekom. Desktop program dok radi zapisuje jednu dnevno i čuva zadnjih 7\n"
     "dnevnih i 4 tjedne; restore ondje ostavlja i kopiju podataka koje je zamijenio.\n"
     ""},
    {"help.import",
     "Usage: kestro-cli import FILE [--merge]\n"
     "\n"
     "Reads a document that export wrote. Into a data directory without records it restores\n"
     "everything as it was; where records exist it refuses unless --merge is given, which adds\n"
     "the records that are new and, for a record on both sides, keeps the one changed more\n"
     "often (then the one changed last). A file that is damaged, incomplete, not an export or\n"
     "from a newer version is refused and nothing changes.\n"
     "",
     "Upotreba: kestro-cli import DATOTEKA [--merge]\n"
     "\n"
     "Učitava dokument koji je zapisao export. U mapu s podacima bez zapisa vraća sve kako je\n"
     "bilo; gdje zapisi postoje, odbija bez --merge, koji dodaje nove zapise, a za zapis koji\n"
     "postoji na obje strane zadržava onaj češće mijenjan (zatim zadnje mijenjan). Oštećena,\n"
     "nepotpuna datoteka, datoteka koja nije izvoz ili je iz novije inačice odbija se i ništa\n"
     "se ne mijenja.\n"
     ""},
    {"help.export",
     "Usage: kestro-cli export\n"
     "\n"
     "Prints every task (open, done and deleted, with their dates), the daily plans and their\n"
     "actions, the answers to suggestions, the easy days, the activity sessions and the repeat\n"
     "rules as one JSON document on standard output.\n"
     "",
     "Upotreba: kestro-cli export\n"
     "\n"
     "Ispisuje sve zadatke (otvorene, gotove i obrisane, s datumima), dnevne planove i njihove\n"
     "korake, odgovore na prijedloge, lagane dane, sesije aktivnosti i pravila ponavljanja kao\n"
     "jedan JSON dokument.\n"
     ""},
    {"help.call",
     "Usage: kestro-cli call COMMAND [ARGS_JSON] [--window main|float] [--events]\n"
     "\n"
     "Runs COMMAND as a page in that window would (default: main) and prints the result as JSON,\n"
     "then with --events one \"event: NAME\" line per event. Commands that act on windows, the\n"
     "float, reminders, autostart or the shortcut need the desktop program and are refused.\n"
     "",
     "Upotreba: kestro-cli call NAREDBA [ARGS_JSON] [--window main|float] [--events]\n"
     "\n"
     "Izvodi NAREDBU kao što bi je izvela stranica u tom prozoru (zadano: main) i ispisuje\n"
     "rezultat kao JSON, a uz --events jedan redak \"event: NAZIV\" po događaju. Naredbe za\n"
     "prozore, plutajući prozor, podsjetnike, automatsko pokretanje i prečac trebaju desktop\n"
     "program i odbijaju se.\n"
     ""},
    {"help.commands",
     "Usage: kestro-cli commands\n"
     "\n"
     "Lists the command names that call takes, with their arguments and windows.\n"
     "",
     "Upotreba: kestro-cli commands\n"
     "\n"
     "Ispisuje nazive naredbi koje call prima, s argumentima i prozorima.\n"
     ""},
    {"help.help",
     "Usage: kestro-cli help [COMMAND]\n"
     "",
     "Upotreba: kestro-cli help [NAREDBA]\n"
     ""},
    {"usage.tryHelp", "{message}; try 'kestro-cli --help'",
     "{message}; pokušaj 'kestro-cli --help'"},
    {"usage.notUtf8", "argument {position} is not valid UTF-8",
     "argument {position} nije ispravan UTF-8"},
    {"usage.needsValue", "option {option} needs a value", "opcija {option} treba vrijednost"},
    {"usage.noValue", "option {option} takes no value", "opcija {option} ne prima vrijednost"},
    {"usage.unknownVerb", "unknown command \"{verb}\"", "nepoznata naredba \"{verb}\""},
    {"usage.noVerb", "no command given", "nije zadana naredba"},
    {"usage.optionHere", "{verb} does not take {option}", "{verb} ne prima {option}"},
    {"usage.conflict", "{first} and {second} exclude each other",
     "{first} i {second} isključuju jedno drugo"},
    {"usage.missing.add", "add needs a title (quote it)", "add treba naslov (pod navodnicima)"},
    {"usage.missing.call", "call needs a command name", "call treba naziv naredbe"},
    {"usage.missing.reopen", "reopen needs a task reference", "reopen treba oznaku zadatka"},
    {"usage.missing.edit", "edit needs a task reference", "edit treba oznaku zadatka"},
    {"usage.missing.rm", "rm needs a task reference", "rm treba oznaku zadatka"},
    {"usage.missing.restore", "restore needs a task reference or a backup file",
     "restore treba oznaku zadatka ili datoteku sigurnosne kopije"},
    {"usage.missing.backup", "backup needs a file name", "backup treba naziv datoteke"},
    {"usage.missing.import", "import needs a file name", "import treba naziv datoteke"},
    {"usage.restoreForce",
     "--force goes with a backup file, not a task reference (write a file named with hex digits "
     "only as ./NAME)",
     "--force ide uz datoteku sigurnosne kopije, ne uz oznaku zadatka (datoteku čiji su naziv "
     "samo heksadekadske znamenke napiši kao ./NAZIV)"},
    {"usage.refShort",
     "\"{ref}\" is too short for a task reference: use the one that kestro-cli tasks shows (at "
     "least 4 characters)",
     "\"{ref}\" je prekratko za oznaku zadatka: upotrijebi onu koju pokazuje kestro-cli tasks "
     "(barem 4 znaka)"},
    {"usage.refPick",
     "\"{pick}\" is not a task reference; to take alternative {pick} of the card, use "
     "kestro-cli now --pick {pick}",
     "\"{pick}\" nije oznaka zadatka; za alternativu {pick} s kartice upotrijebi "
     "kestro-cli now --pick {pick}"},
    {"usage.extra", "unexpected argument \"{argument}\"", "neočekivani argument \"{argument}\""},
    {"usage.dataDirEmpty", "--data-dir needs a directory", "--data-dir treba mapu"},
    {"usage.colour", "--color is auto, always or never, not \"{value}\"",
     "--color je auto, always ili never, a ne \"{value}\""},
    {"usage.window", "--window is main or float", "--window je main ili float"},
    {"usage.minutes", "--minutes is 10, 30 or 60", "--minutes je 10, 30 ili 60"},
    {"usage.pick", "--pick is 1 or 2", "--pick je 1 ili 2"},
    {"usage.estimate", "--estimate needs a whole number of minutes",
     "--estimate treba cijeli broj minuta"},
    {"usage.editNothing",
     "edit needs at least one change (--title, --due, --no-due, --important, --normal, --estimate, "
     "--no-estimate, --repeat)",
     "edit treba barem jednu promjenu (--title, --due, --no-due, --important, --normal, "
     "--estimate, --no-estimate, --repeat)"},
    {"usage.repeat",
     "--repeat is daily, weekdays, weekly, monthly, N-days (N from 2 to 365) or never, not "
     "\"{value}\"",
     "--repeat je daily, weekdays, weekly, monthly, N-days (N od 2 do 365) ili never, a ne "
     "\"{value}\""},
    {"usage.date",
     "--due \"{value}\" is not a date: use today, tomorrow, a weekday, next week, +N or YYYY-MM-DD",
     "--due \"{value}\" nije datum: upotrijebi danas, sutra, dan u tjednu, idući tjedan, +N ili "
     "GGGG-MM-DD"},
    {"error.desktopOnly",
     "{command} needs the KESTRO. desktop program: kestro-cli cannot act on its windows, the "
     "float, reminders, autostart or the shortcut",
     "{command} treba desktop program KESTRO.: kestro-cli ne može upravljati njegovim prozorima, "
     "plutajućim prozorom, podsjetnicima, automatskim pokretanjem ni prečacem"},
    {"error.write", "cannot write the output: {reason}", "ispis nije uspio: {reason}"},
    {"error.refNotFound", "no task has the reference \"{ref}\"",
     "nijedan zadatak nema oznaku \"{ref}\""},
    {"error.refNotFoundFile",
     "no task has the reference \"{ref}\"; to put back the backup file of that name, write it "
     "as ./{ref}",
     "nijedan zadatak nema oznaku \"{ref}\"; za vraćanje sigurnosne kopije tog imena napiši "
     "./{ref}"},
    {"error.refAmbiguous", "\"{ref}\" fits several tasks: {ids}",
     "\"{ref}\" odgovara više zadataka: {ids}"},
    {"error.deleted", "\"{title}\" is deleted; bring it back first with kestro-cli restore {ref}",
     "\"{title}\" je obrisan; prvo ga vrati s kestro-cli restore {ref}"},
    {"error.notDeleted", "\"{title}\" is not deleted, so there is nothing to restore",
     "\"{title}\" nije obrisan, pa nema što vratiti"},
    {"error.shownNotKept",
     "this card could not be kept for done, later and not-today ({reason}); mark a task done "
     "with done REF instead",
     "ova kartica nije zapamćena za done, later i not-today ({reason}); zadatak označi gotovim "
     "s done REF"},
    {"error.nothingShown", "nothing to answer yet: run kestro-cli now first",
     "još nema na što odgovoriti: prvo pokreni kestro-cli now"},
    {"error.noLongerCurrent",
     "\"{headline}\" is no longer the current suggestion; run kestro-cli now to see what is",
     "\"{headline}\" više nije aktualan prijedlog; pokreni kestro-cli now"},
    {"error.notDoneable", "\"{headline}\" cannot be marked done",
     "\"{headline}\" se ne može označiti gotovim"},
    {"error.notLaterable", "\"{headline}\" cannot be put off",
     "\"{headline}\" se ne može odgoditi"},
    {"error.notDismissable", "\"{headline}\" cannot be set aside",
     "\"{headline}\" se ne može ostaviti"},
    {"error.noAlternative", "the suggestion shown last has no alternative {pick}",
     "zadnji pokazani prijedlog nema alternativu {pick}"},
    {"error.backupExists", "{file} exists; use --force to overwrite it",
     "{file} već postoji; upotrijebi --force za prepisivanje"},
    {"error.backupIsData", "{file} is the data file itself; write the backup somewhere else",
     "{file} je sama datoteka s podacima; kopiju zapiši negdje drugdje"},
    {"error.backupFailed", "backup failed: {reason}", "sigurnosna kopija nije uspjela: {reason}"},
    {"error.read", "cannot read {file}: {reason}", "ne mogu pročitati {file}: {reason}"},
    {"error.import.malformed", "{file} is not valid JSON ({detail}); nothing was imported",
     "{file} nije ispravan JSON ({detail}); ništa nije uvezeno"},
    {"error.import.truncated", "{file} ends too early ({detail}); nothing was imported",
     "{file} završava prerano ({detail}); ništa nije uvezeno"},
    {"error.import.foreign", "{file} is not a KESTRO. export ({detail}); nothing was imported",
     "{file} nije izvoz iz KESTRO. ({detail}); ništa nije uvezeno"},
    {"error.import.newer",
     "{file} comes from a newer version of KESTRO. Update the app to import it; nothing was "
     "imported",
     "{file} dolazi iz novije inačice KESTRO. Ažuriraj aplikaciju da ga uvezeš; ništa nije "
     "uvezeno"},
    {"error.import.notEmpty",
     "this data directory already holds records; use --merge to add the file to them; nothing "
     "was imported",
     "ova mapa s podacima već sadrži zapise; upotrijebi --merge da im dodaš datoteku; ništa nije "
     "uvezeno"},
    {"error.import.store", "import failed: {detail}; nothing was imported",
     "uvoz nije uspio: {detail}; ništa nije uvezeno"},
    {"error.restore.running",
     "the KESTRO. desktop program is using the data; quit it first (kestro --quit), then restore",
     "desktop program KESTRO. koristi podatke; prvo ga zatvori (kestro --quit), pa onda vrati "
     "kopiju"},
    {"error.restore.hasData",
     "restoring replaces the records now in {dir}; add --force to go ahead (they are copied to "
     "the backups first)",
     "vraćanje zamjenjuje zapise koji su sada u {dir}; dodaj --force za nastavak (prvo se "
     "kopiraju u sigurnosne kopije)"},
    {"error.restore.unreadable",
     "the data file cannot be opened ({reason}); add --force to put the backup in its place "
     "(the file is kept in the backups folder)",
     "datoteka s podacima ne može se otvoriti ({reason}); dodaj --force da kopija dođe na njeno "
     "mjesto (datoteka se čuva u mapi sigurnosnih kopija)"},
    {"error.restore.bad", "{file} cannot be restored: {reason}",
     "{file} se ne može vratiti: {reason}"},
    {"error.restore.failed", "restore failed: {reason}; the data was left as it was",
     "vraćanje nije uspjelo: {reason}; podaci su ostali kakvi su bili"},
    {"done.due", "due {date}", "rok {date}"},
    {"done.noDue", "no due date", "bez roka"},
    {"done.edited", "Changed.", "Promijenjeno."},
    {"done.completed", "Done.", "Gotovo."},
    {"done.reopened", "Open again.", "Ponovno otvoreno."},
    {"done.removed", "Deleted.", "Obrisano."},
    {"done.undoRemove", "Undo: kestro-cli restore {ref}", "Poništi: kestro-cli restore {ref}"},
    {"done.alreadyDone", "Already done.", "Već gotovo."},
    {"done.alreadyOpen", "Already open.", "Već otvoreno."},
    {"done.restored", "Restored.", "Vraćeno."},
    {"done.backup", "Backup written to {file}.", "Sigurnosna kopija zapisana u {file}."},
    {"done.import", "Imported: {added} new, {replaced} replaced by newer ones, {unchanged} kept.",
     "Uvezeno. Novo: {added}, zamijenjeno novijim: {replaced}, zadržano: {unchanged}."},
    {"done.restore", "Restored from {file}. The data it replaced is kept in {copy}.",
     "Vraćeno iz {file}. Zamijenjeni podaci čuvaju se u {copy}."},
    {"backups.none", "No backups yet; they are kept in {dir}.",
     "Još nema sigurnosnih kopija; čuvaju se u {dir}."},
    {"backups.beforeRestore", "before a restore", "prije vraćanja"},
    {"commands.windows", "windows", "prozori"},
    {"commands.desktop", "needs the desktop program", "treba desktop program"},
    {"commands.noArgs", "no arguments", "bez argumenata"},
};

// A linear scan over the whole table, which is small and fixed, so no index or sorting is kept.
// Returns a pointer into kMessages, or nullptr when no row has exactly this key.
const Entry* find(std::string_view key) {
  const auto* it = std::find_if(std::begin(kMessages), std::end(kMessages),
                                [&](const Entry& entry) { return entry.key == key; });
  // Converts the past-the-end iterator into nullptr, so callers test one value for "absent".
  return it == std::end(kMessages) ? nullptr : it;
}

}  // namespace

// Builds the text from the chosen language's entry by copying it character by character and
// replacing recognised placeholders along the way. Example: key "usage.tryHelp" with {"message",
// "no command given"} in English yields "no command given; try 'kestro-cli --help'".
std::string message(std::string_view language, std::string_view key, const MessageParams& params) {
  const Entry* entry = find(key);
  // An unknown key is returned as the message itself, so the user sees the key instead of nothing.
  // For this reason help_text checks has_message first and falls back to "help.overview" for an
  // unknown topic.
  if (entry == nullptr) return std::string(key);
  // The comparison is an exact match on "hr"; every other language value gets the English text.
  const std::string_view text = language == "hr" ? entry->hr : entry->en;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      // The search starts at the '{' itself and takes the first '}' after it. In "{a{b}" the name
      // is therefore "a{b", which matches no parameter, and the whole run is copied as typed.
      const std::size_t close = text.find('}', i);
      // With no closing brace anywhere after it, the '{' falls through and is copied literally, as
      // is the rest of the text.
      if (close != std::string_view::npos) {
        const std::string_view name = text.substr(i + 1, close - i - 1);
        // When two pairs share a name, the first one wins. A parameter that no placeholder names
        // is simply never used.
        const auto param = std::find_if(params.begin(), params.end(),
                                        [&](const auto& pair) { return pair.first == name; });
        // The value is appended to the output and is not scanned again, so braces inside user text
        // (for example a task title such as "{ref}") come out unchanged. Moving i to the '}' lets
        // the loop's increment resume right after the placeholder.
        if (param != params.end()) {
          out += param->second;
          i = close;
          continue;
        }
      }
    }
    // Reached for plain characters and for a placeholder that has no matching parameter. In that
    // case the '{', the name and the '}' are all copied one by one, so "{file}" with no "file"
    // pair stays as "{file}" in the output.
    out += text[i];
  }
  // The output is empty only when the chosen text is empty; a missing key never reaches this
  // point.
  return out;
}

// Uses the same exact, case-sensitive lookup as message. It is true for a key whose text is empty,
// so callers learn only whether the key exists, not whether its text has content.
bool has_message(std::string_view key) {
  return find(key) != nullptr;
}

}  // namespace kestro::cli
