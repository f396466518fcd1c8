-- The checks of verify-bench.vdp without its three patterns (SQLite has no
-- REGEXP), as one query: for each rule, the rows on which it fails. A NULL
-- fails every check but "Is NULL", as in a verification run. The value
-- library lists stand in as the lists the data were drawn from.
select count(*) as rows_read,
  sum(email is null) as email_null,
  sum(first_name is null or first_name not in ('James', 'Mary', 'Robert', 'Patricia', 'John', 'Jennifer', 'Michael', 'Linda', 'David', 'Elizabeth', 'William', 'Barbara', 'Richard', 'Susan', 'Joseph', 'Jessica', 'Thomas', 'Sarah', 'Charles', 'Karen', 'Christopher', 'Lisa', 'Daniel', 'Nancy', 'Matthew', 'Betty', 'Anthony', 'Margaret', 'Mark', 'Sandra', 'Donald', 'Ashley', 'Steven', 'Kimberly', 'Paul', 'Emily', 'Andrew', 'Donna', 'Joshua', 'Michelle', 'Kenneth', 'Carol', 'Kevin', 'Amanda', 'Brian', 'Melissa', 'George', 'Deborah', 'Timothy', 'Stephanie', 'Ronald', 'Rebecca', 'Edward', 'Sharon', 'Jason', 'Laura', 'Jeffrey', 'Cynthia', 'Ryan', 'Kathleen', 'Jacob', 'Amy', 'Gary', 'Angela', 'Nicholas', 'Shirley', 'Eric', 'Anna', 'Jonathan', 'Brenda', 'Stephen', 'Pamela', 'Larry', 'Emma', 'Justin', 'Nicole', 'Scott', 'Helen', 'Brandon', 'Samantha')) as first_name_not_in_library,
  sum(country is null or country not in ('US', 'CA', 'GB', 'DE', 'FR', 'NL', 'IE', 'AU', 'MX', 'JP')) as country_not_in_library,
  sum(status is null or status not in ('active', 'inactive', 'closed')) as status_not_in_list,
  sum(credit_limit is null or not (credit_limit between 0 and 20000)) as credit_limit_out_of_range,
  sum(note is not null and instr(note, '<') > 0) as note_with_markup,
  sum(last_name = '') as last_name_empty
from bench_customers;
