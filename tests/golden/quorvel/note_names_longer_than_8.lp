/* names of more than 8 characters shift the fixed fields */
min: short + a_longer_name + yy;
constraint_one: short + a_longer_name >= 2;
c2: short + yy <= 8;
