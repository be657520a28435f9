--TEST--
Declared types as reflection sees them, and wrong types refused by PHP's own rules
--EXTENSIONS--
tovik
--FILE--
<?php
declare(strict_types=1);

foreach (['tovik_seal', 'tovik_open', 'tovik_seal_compressed', 'tovik_open_compressed'] as $name) {
    $f = new ReflectionFunction($name);
    $params = array_map(
        fn($p) => $p->getType() . ' $' . $p->getName() . ($p->isOptional() ? ' = ' . var_export($p->getDefaultValue(), true) : ''),
        $f->getParameters());
    echo $name, '(', implode(', ', $params), '): ', $f->getReturnType(), "\n";
}
$ctor = new ReflectionMethod(Tovik\Key::class, '__construct');
echo 'Tovik\Key::__construct(', $ctor->getParameters()[0]->getType(), ' $', $ctor->getParameters()[0]->getName(), ")\n";
echo 'TOVIK_VERSION: ', preg_match('/^\d+\.\d+\.\d+$/', TOVIK_VERSION) ? 'major.minor.patch' : TOVIK_VERSION,
    ', the version built against: ', var_export(phpversion('tovik') === TOVIK_VERSION, true), "\n";

$calls = [
    'int text' => fn() => tovik_seal(42),
    'null text' => fn() => tovik_open(null),
    'string key' => fn() => tovik_seal('hi', 'abcdefgh'),
    'other object as key' => fn() => tovik_open_compressed('', new stdClass()),
    'int key bytes' => fn() => new Tovik\Key(12345678),
    'no argument' => fn() => tovik_seal_compressed(),
    'three arguments' => fn() => tovik_seal('a', null, 1),
];
foreach ($calls as $what => $call) {
    try {
        $call();
        echo "$what: accepted\n";
    } catch (TypeError $e) {
        echo "$what: ", get_class($e), ': ', $e->getMessage(), "\n";
    }
}
?>
--EXPECT--
tovik_seal(string $text, ?Tovik\Key $key = NULL): string
tovik_open(string $sealed, ?Tovik\Key $key = NULL): string
tovik_seal_compressed(string $text, ?Tovik\Key $key = NULL): ?string
tovik_open_compressed(string $sealed, ?Tovik\Key $key = NULL, int $max_output = 268435456): ?string
Tovik\Key::__construct(string $bytes)
TOVIK_VERSION: major.minor.patch, the version built against: true
int text: TypeError: tovik_seal(): Argument #1 ($text) must be of type string, int given
null text: TypeError: tovik_open(): Argument #1 ($sealed) must be of type string, null given
string key: TypeError: tovik_seal(): Argument #2 ($key) must be of type ?Tovik\Key, string given
other object as key: TypeError: tovik_open_compressed(): Argument #2 ($key) must be of type ?Tovik\Key, stdClass given
int key bytes: TypeError: Tovik\Key::__construct(): Argument #1 ($bytes) must be of type string, int given
no argument: ArgumentCountError: tovik_seal_compressed() expects at least 1 argument, 0 given
three arguments: ArgumentCountError: tovik_seal() expects at most 2 arguments, 3 given
