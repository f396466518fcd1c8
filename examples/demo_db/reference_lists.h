#pragma once
// The clean values the demo data are drawn from: names, places with their
// postal code forms, countries with their currencies, e-mail domains,
// order statuses. Every value here is right by the demo projects' rules;
// the wrong ones are made from them (dirty_values.h).

#include <vector>

struct Place {
  const char* city;
  const char* region;  // US state code, Canadian province code, or ""
  const char* postal;  // US: the ZIP's first three digits; CA: the code's first three characters;
                       // else a whole code
};

struct Country {
  const char* code2;     // ISO 3166 alpha-2
  const char* currency;  // ISO 4217
  int weight;            // share of customers, per mille
  const std::vector<Place>* places;
  const std::vector<const char*>* domains;  // e-mail domains used there
};

extern const std::vector<const char*> kFirstNames;
// First names mistyped past recognition: no list of names holds them (the
// common misspellings, Jhon or Micheal, are names of their own).
extern const std::vector<const char*> kFirstNameTypos;
extern const std::vector<const char*> kLastNames;
extern const std::vector<const char*> kStreets;
extern const std::vector<Country> kCountries;  // weights add up to 1000
extern const std::vector<const char*>
    kUsStateNames;  // full names, for the "state written out" fault

// Order statuses: the codes of the order_statuses table, with their share
// of orders in per mille (adding up to 1000).
struct OrderStatus {
  const char* code;
  const char* description;
  int weight;
};
extern const std::vector<OrderStatus> kOrderStatuses;

extern const std::vector<const char*> kDiscountCodes;
extern const std::vector<const char*> kOrderComments;
extern const std::vector<const char*> kCustomerNotes;
