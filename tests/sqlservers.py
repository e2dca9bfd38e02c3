#!/usr/bin/env python3
# quillane-cli's SQL loaded into SQLite and into real PostgreSQL and MariaDB
# servers that this test starts in a scratch folder of its own (no network,
# sockets only), each table read back and compared with the JSON Lines of
# the same run. The names try to break out of a literal under every
# engine's escapes. A server that cannot start here is skipped, with why.
# Arguments: quillane-cli, and a names database to copy.
import glob, json, os, pwd, shutil, subprocess, sys, tempfile, time

cli, shipped = sys.argv[1:3]
work = tempfile.mkdtemp(prefix='quillane-sql-')
os.chmod(work, 0o755)
database = os.path.join(work, 'names.mdb')
shutil.copy(shipped, database)
FIRST = ['\\', 'Zoë', 'o"hara', '=x']
LAST = [',1);drop table people;#', 'Müller', 'ends\\', '"q"']
CASES = [  # table, options of generate
    ('people', ['--list', 'user', '--unique', '-n', '16']),
    ('staff', ['--list', 'user', '-n', '2500', '--columns', 'id,full_name,gender,last_name']),
    ('people', ['-n', '1200', '--columns', 'gender,first_name,id']),
]
PG = max(glob.glob('/usr/lib/postgresql/*/bin'), default='/nonexistent')
# As root the servers run as nobody, who must reach the scratch folder.
user = ['runuser', '-u', 'nobody', '--'] if os.getuid() == 0 else []
if user:
    os.chown(work, pwd.getpwnam('nobody').pw_uid, -1)


def run(command, **options):
    return subprocess.run(command, check=True, capture_output=True, text=True, **options).stdout


def quillane(*arguments):
    return run([cli, '--database=' + database, 'generate', '--seed', '9'] + list(arguments))


def server(name, start, client, ready):
    """Starts a server; its client command, or None with the reason printed."""
    try:
        start()
        for _ in range(100):
            if subprocess.run(client + ready, capture_output=True).returncode == 0:
                return client
            time.sleep(0.2)
        raise RuntimeError('it does not answer')
    except (OSError, subprocess.CalledProcessError, RuntimeError) as problem:
        print(f'Skipped: {name} cannot start here: {problem}', file=sys.stderr)
        return None


def start_postgres():
    run(user + [PG + '/initdb', '-D', work + '/pg', '-U', 'quillane', '--auth=trust'])
    run(user + [PG + '/pg_ctl', '-D', work + '/pg', '-l', work + '/pg.log', '-w', 'start', '-o',
                f"-c listen_addresses='' -k {work}"])


def start_mariadb():
    own = ['--no-defaults', '--datadir=' + work + '/my'] + ['--user=nobody'] * bool(user)
    run(['mariadb-install-db'] + own + ['--auth-root-authentication-method=normal',
                                        '--skip-test-db'])
    global mariadbd
    mariadbd = subprocess.Popen(['mariadbd'] + own + ['--socket=' + work + '/my.sock',
                                                      '--skip-networking',
                                                      '--log-error=' + work + '/my.log'],
                                stderr=subprocess.DEVNULL)


mariadbd = None
my = ['mariadb', '--no-defaults', '-S', work + '/my.sock', '-u', 'root',
      '--default-character-set=utf8mb4']
psql = ['psql', '-X', '-q', '-v', 'ON_ERROR_STOP=1', '-h', work, '-U', 'quillane', '-d', 'postgres']
engines = {  # the command that loads, and the one that reads a query back
    'sqlite': (['sqlite3', '-batch', '-bail', work + '/test.db'],
               ['sqlite3', '-batch', '-separator', '\t', work + '/test.db']),
    'postgresql': (server('PostgreSQL', start_postgres, psql, ['-c', 'select 1']),
                   psql + ['-At', '-F', '\t', '-c']),
    'mariadb': (server('MariaDB', start_mariadb, my, ['-e', 'select 1']),
                my + ['test', '-N', '-B', '--raw', '-e']),
}
try:
    run([cli, '--database=' + database, 'add', 'first', '--list', 'user'] + FIRST)
    run([cli, '--database=' + database, 'add', 'last', '--list', 'user'] + LAST)
    if engines['mariadb'][0]:
        run(my + ['-e', 'create database test character set utf8mb4'])
        engines['mariadb'][0].append('test')
    failures = 0
    for table, options in CASES:
        sql = quillane(*options, '--format', 'sql', '--table', table, '--create-table')
        rows = [json.loads(line) for line in quillane(*options, '--format', 'jsonl').splitlines()]
        expected = sorted(tuple(str(value) for value in row.values()) for row in rows)
        select = f'select {", ".join(rows[0])} from {table}'
        for engine, (load, read) in engines.items():
            if not load:
                continue
            try:
                run(load, input=f'drop table if exists {table};\n' + sql)
                got = sorted(tuple(line.split('\t')) for line in run(read + [select]).splitlines())
            except subprocess.CalledProcessError as problem:
                got = [problem.stderr]
            if got != expected:
                failures += 1
                print(f'FAIL {engine} {options}: {got[:3]} != {expected[:3]}', file=sys.stderr)
    print('Loaded into', ', '.join(engine for engine in engines if engines[engine][0]))
    sys.exit(1 if failures else 0)
finally:
    if mariadbd:
        mariadbd.terminate()
        mariadbd.wait()
    if os.path.exists(work + '/pg/postmaster.pid'):
        subprocess.run(user + [PG + '/pg_ctl', '-D',
                               work + '/pg', '-m', 'fast', 'stop'], capture_output=True)
    shutil.rmtree(work, ignore_errors=True)
