--TEST--
Without strict types, scalars convert to strings as for PHP's own functions
--EXTENSIONS--
tovik
--FILE--
<?php
echo var_export(tovik_seal(12345) === tovik_seal('12345'), true), "\n";
echo var_export(tovik_open(tovik_seal(1.5, new Tovik\Key(12345678)), new Tovik\Key('12345678')), true), "\n";
echo var_export(tovik_seal(null), true), "\n";
try {
    tovik_seal([]);
} catch (TypeError $e) {
    echo $e->getMessage(), "\n";
}
?>
--EXPECTF--
true
'1.5'

Deprecated: tovik_seal(): Passing null to parameter #1 ($text) of type string is deprecated in %s on line %d
''
tovik_seal(): Argument #1 ($text) must be of type string, array given
