/*
 * Holds the fixed value lists the demo rows are drawn from. Country entries tie the lists
 * together: each one points to the places and e-mail domains that belong to its code and currency,
 * so a row built from one entry agrees with itself. The place and domain lists stay private to
 * this source and are reached through those pointers. Including the header matters, because its
 * extern declarations give these const objects external linkage. The vectors are filled during
 * static initialization, so an initializer in another source must not read them.
 */
#include "reference_lists.h"

// With Rng::Pick an entry's index depends on the list's size, so adding, removing or reordering
// names changes the data a given seed produces. A name entered twice would be drawn twice as
// often.
const std::vector<const char*> kFirstNames = {
    "James",     "Mary",     "Robert",    "Patricia", "John",     "Jennifer", "Michael",
    "Linda",     "David",    "Elizabeth", "William",  "Barbara",  "Richard",  "Susan",
    "Joseph",    "Jessica",  "Thomas",    "Sarah",    "Charles",  "Karen",    "Christopher",
    "Lisa",      "Daniel",   "Nancy",     "Matthew",  "Betty",    "Anthony",  "Margaret",
    "Mark",      "Sandra",   "Donald",    "Ashley",   "Steven",   "Kimberly", "Paul",
    "Emily",     "Andrew",   "Donna",     "Joshua",   "Michelle", "Kenneth",  "Carol",
    "Kevin",     "Amanda",   "Brian",     "Melissa",  "George",   "Deborah",  "Timothy",
    "Stephanie", "Ronald",   "Rebecca",   "Edward",   "Sharon",   "Jason",    "Laura",
    "Jeffrey",   "Cynthia",  "Ryan",      "Kathleen", "Jacob",    "Amy",      "Gary",
    "Angela",    "Nicholas", "Shirley",   "Eric",     "Anna",     "Jonathan", "Brenda",
    "Stephen",   "Pamela",   "Larry",     "Emma",     "Justin",   "Nicole",   "Scott",
    "Helen",     "Brandon",  "Samantha",
};

// Garbled forms of John, Michael, Jennifer, Sarah and Robert, which are all in kFirstNames. A new
// entry must not be a real name, or it would no longer count as a wrong value.
const std::vector<const char*> kFirstNameTypos = {"Jnoh", "Mihcael", "Jennifr", "Sraah", "Rbert"};

// Apostrophes, spaces, accents, a small first letter (de Vries) and inner capitals (MacDonald) are
// correct here, so a check that rejects them reports clean rows. Garcia and García are separate
// entries. In UTF-8 an accented letter takes two bytes: Müller has 6 letters but 7 bytes.
const std::vector<const char*> kLastNames = {
    "Smith",     "Johnson",   "Williams", "Brown",     "Jones",    "Garcia",   "Miller",
    "Davis",     "Rodriguez", "Martinez", "Hernandez", "Lopez",    "Gonzalez", "Wilson",
    "Anderson",  "Thomas",    "Taylor",   "Moore",     "Jackson",  "Martin",   "Lee",
    "Perez",     "Thompson",  "White",    "Harris",    "Sanchez",  "Clark",    "Ramirez",
    "Lewis",     "Robinson",  "Walker",   "Young",     "Allen",    "King",     "Wright",
    "Scott",     "Torres",    "Nguyen",   "Hill",      "Flores",   "Green",    "Adams",
    "Nelson",    "Baker",     "Hall",     "Rivera",    "Campbell", "Mitchell", "Carter",
    "Roberts",   "O'Brien",   "O'Connor", "Murphy",    "Kelly",    "Müller",   "Schmidt",
    "Schneider", "Fischer",   "Dubois",   "Lefèvre",   "Moreau",   "García",   "Núñez",
    "Jansen",    "de Vries",  "Van Dyke", "MacDonald", "McCarthy", "Tanaka",   "Suzuki",
    "Byrne",     "Walsh",     "Cohen",    "Patel",     "Singh",    "Kim",      "Chen",
    "Wang",      "Li",        "Zhang",
};

// Street names carry no house number, and Broadway has no street type after it.
const std::vector<const char*> kStreets = {
    "Main St",         "Oak Ave",     "Maple Dr",    "Cedar Ln",     "Pine St",     "Elm St",
    "Washington Blvd", "Lake Rd",     "Hill St",     "Park Ave",     "Sunset Blvd", "River Rd",
    "Church St",       "Mill Rd",     "Spring St",   "Highland Ave", "Broadway",    "Market St",
    "Jefferson Ave",   "Lincoln Way", "Franklin St", "Madison Ave",  "Chestnut St", "Walnut St",
};

namespace {

// The prefixes are text so that a leading zero survives: Boston's 021 plus two digits such as 08
// gives 02108, while a number would start from 21. City names are not unique (Portland is in OR
// and ME, Charleston in SC and WV), so city, region and prefix must be taken from the same entry.
const std::vector<Place> kUsPlaces = {
    {"New York", "NY", "100"},      {"Brooklyn", "NY", "112"},       {"Los Angeles", "CA", "900"},
    {"San Francisco", "CA", "941"}, {"San Diego", "CA", "921"},      {"Chicago", "IL", "606"},
    {"Houston", "TX", "770"},       {"Dallas", "TX", "752"},         {"Austin", "TX", "787"},
    {"Phoenix", "AZ", "850"},       {"Philadelphia", "PA", "191"},   {"Pittsburgh", "PA", "152"},
    {"Seattle", "WA", "981"},       {"Portland", "OR", "972"},       {"Denver", "CO", "802"},
    {"Boston", "MA", "021"},        {"Providence", "RI", "029"},     {"Hartford", "CT", "061"},
    {"Newark", "NJ", "071"},        {"Miami", "FL", "331"},          {"Orlando", "FL", "328"},
    {"Atlanta", "GA", "303"},       {"Charlotte", "NC", "282"},      {"Nashville", "TN", "372"},
    {"Detroit", "MI", "482"},       {"Minneapolis", "MN", "554"},    {"St. Louis", "MO", "631"},
    {"Columbus", "OH", "432"},      {"Cleveland", "OH", "441"},      {"Indianapolis", "IN", "462"},
    {"Milwaukee", "WI", "532"},     {"Salt Lake City", "UT", "841"}, {"Las Vegas", "NV", "891"},
    {"Albuquerque", "NM", "871"},   {"Omaha", "NE", "681"},          {"New Orleans", "LA", "701"},
    {"Louisville", "KY", "402"},    {"Baltimore", "MD", "212"},      {"Richmond", "VA", "232"},
    {"Burlington", "VT", "054"},    {"Portland", "ME", "041"},       {"Anchorage", "AK", "995"},
    {"Honolulu", "HI", "968"},      {"Boise", "ID", "837"},          {"Des Moines", "IA", "503"},
    {"Oklahoma City", "OK", "731"}, {"Little Rock", "AR", "722"},    {"Jackson", "MS", "392"},
    {"Birmingham", "AL", "352"},    {"Charleston", "SC", "294"},     {"Fargo", "ND", "581"},
    {"Sioux Falls", "SD", "571"},   {"Billings", "MT", "591"},       {"Cheyenne", "WY", "820"},
    {"Wilmington", "DE", "198"},    {"Manchester", "NH", "031"},     {"Charleston", "WV", "253"},
    {"Wichita", "KS", "672"},
};

// Each code is only the first half, letter, digit, letter; a full one needs digit, letter, digit
// after it, as in K1A 0B1.
const std::vector<Place> kCaPlaces = {
    {"Toronto", "ON", "M5V"},   {"Ottawa", "ON", "K1A"},  {"Montreal", "QC", "H2X"},
    {"Vancouver", "BC", "V6B"}, {"Calgary", "AB", "T2P"}, {"Edmonton", "AB", "T5J"},
    {"Winnipeg", "MB", "R3C"},  {"Halifax", "NS", "B3H"}, {"Québec", "QC", "G1R"},
    {"Victoria", "BC", "V8W"},
};

// From here on the postal codes are complete and must not get further characters. The space inside
// a British code is part of it.
const std::vector<Place> kGbPlaces = {
    {"London", "", "SW1A 1AA"}, {"Manchester", "", "M1 1AE"}, {"Leeds", "", "LS1 4DY"},
    {"Bristol", "", "BS1 5TR"}, {"Edinburgh", "", "EH1 1YZ"},
};
const std::vector<Place> kDePlaces = {
    {"Berlin", "", "10115"},
    {"München", "", "80331"},
    {"Hamburg", "", "20095"},
    {"Köln", "", "50667"},
};
const std::vector<Place> kFrPlaces = {
    {"Paris", "", "75001"},
    {"Lyon", "", "69002"},
    {"Marseille", "", "13001"},
};
const std::vector<Place> kNlPlaces = {{"Amsterdam", "", "1012 AB"}, {"Utrecht", "", "3511 LX"}};
const std::vector<Place> kIePlaces = {{"Dublin", "", "D02 X285"}, {"Cork", "", "T12 RX2F"}};
// Unlike the other lists with whole postal codes, these entries fill the region, with the state's
// code.
const std::vector<Place> kAuPlaces = {{"Sydney", "NSW", "2000"}, {"Melbourne", "VIC", "3000"}};
// 06000 is another code that would lose its first digit if handled as a number.
const std::vector<Place> kMxPlaces = {{"Ciudad de México", "", "06000"},
                                      {"Guadalajara", "", "44100"}};
const std::vector<Place> kJpPlaces = {{"Tokyo", "", "100-0001"}, {"Osaka", "", "530-0001"}};

// gmail.com stands in every domain list, but an even draw gives it 1 in 8 here and 1 in 3 in the
// French list.
const std::vector<const char*> kUsDomains = {"gmail.com",   "yahoo.com",  "outlook.com",
                                             "hotmail.com", "icloud.com", "aol.com",
                                             "comcast.net", "example.org"};
const std::vector<const char*> kCaDomains = {"gmail.com", "outlook.com", "rogers.com", "shaw.ca",
                                             "sympatico.ca"};
const std::vector<const char*> kGbDomains = {"gmail.com", "btinternet.com", "sky.co.uk",
                                             "outlook.co.uk"};
const std::vector<const char*> kDeDomains = {"gmail.com", "web.de", "gmx.de", "t-online.de"};
const std::vector<const char*> kFrDomains = {"gmail.com", "orange.fr", "free.fr"};
// Shared by the Netherlands, Ireland, Australia, Mexico and Japan, so a change here affects all
// five.
const std::vector<const char*> kOtherDomains = {"gmail.com", "outlook.com", "yahoo.com"};

}  // namespace

// Read as running sums, the weights split a draw from 0 to 999: US takes 0 to 619, CA 620 to 759,
// GB 760 to 819, and so on to JP with 990 to 999. Raising one weight means lowering another to
// keep the sum at 1000. Four countries share EUR, together 130 per mille, so a currency does not
// identify its country.
const std::vector<Country> kCountries = {
    {"US", "USD", 620, &kUsPlaces, &kUsDomains},   {"CA", "CAD", 140, &kCaPlaces, &kCaDomains},
    {"GB", "GBP", 60, &kGbPlaces, &kGbDomains},    {"DE", "EUR", 50, &kDePlaces, &kDeDomains},
    {"FR", "EUR", 40, &kFrPlaces, &kFrDomains},    {"NL", "EUR", 20, &kNlPlaces, &kOtherDomains},
    {"IE", "EUR", 20, &kIePlaces, &kOtherDomains}, {"AU", "AUD", 30, &kAuPlaces, &kOtherDomains},
    {"MX", "MXN", 10, &kMxPlaces, &kOtherDomains}, {"JP", "JPY", 10, &kJpPlaces, &kOtherDomains},
};

// Each of these states also occurs in kUsPlaces under its two-letter code.
const std::vector<const char*> kUsStateNames = {"California", "New York",      "Texas", "Florida",
                                                "Illinois",   "Massachusetts", "Ohio"};

// The blanks and the tab at the ends of four descriptions belong to the values, so trimming them
// changes the data. By running sums new takes 0 to 49, paid 50 to 149, shipped 150 to 299 and
// delivered 300 to 919; of 75,000 orders about 46,500 are delivered.
const std::vector<OrderStatus> kOrderStatuses = {
    {"new", "  New order, not paid yet", 50},
    {"paid", "Paid, waiting for shipping  ", 100},
    {"shipped", " Handed to the carrier ", 150},
    {"delivered", "Delivered to the customer", 620},
    {"cancelled", "Cancelled before shipping\t", 50},
    {"returned", "Returned by the customer", 30},
};

const std::vector<const char*> kDiscountCodes = {"SPRING10", "WELCOME5", "VIP20", "BLACKFRIDAY",
                                                 "FREESHIP"};

// The apostrophe and the commas are part of the text, so SQL or CSV built from it needs quoting or
// bound values.
const std::vector<const char*> kOrderComments = {
    "Leave at the door",    "Gift wrap, please",  "Customer's request: no invoice in the box",
    "Call before delivery", "Deliver after 5 pm", "Fragile",
};

// N/A is ordinary text here, distinct from a NULL or an empty note.
const std::vector<const char*> kCustomerNotes = {
    "VIP",           "Prefers e-mail",    "Customer's husband called about the invoice",
    "Moved in 2023", "Wholesale account", "N/A",
};
