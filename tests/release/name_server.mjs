// A name server for the release binaries' empty-root test: answers A queries
// over UDP for the names it is given, every other question of a known name
// with no record, and an unknown name with "no such name". Arguments:
// ADDRESS NAME=IPV4...; prints "ready" once it listens on ADDRESS port 53 and
// serves until its standard input ends.
import dgram from 'node:dgram';

const [address, ...pairs] = process.argv.slice(2);
const names = new Map(pairs.map((pair) => pair.split('=')).map(([n, ip]) => [n.toLowerCase(), ip]));

// The question's name and where the question (name, type, class) ends.
function question(message) {
  const labels = [];
  let at = 12;
  while (at < message.length && message[at] !== 0) {
    const length = message[at];
    labels.push(message.subarray(at + 1, at + 1 + length).toString('latin1'));
    at += 1 + length;
  }
  return { name: labels.join('.').toLowerCase(), type: message.readUInt16BE(at + 1), end: at + 5 };
}

function answer(query) {
  const { name, type, end } = question(query);
  const ip = names.get(name);
  const header = Buffer.alloc(12);
  query.copy(header, 0, 0, 2);  // the id
  const rcode = ip === undefined ? 3 : 0;
  header.writeUInt16BE(0x8180 | rcode, 2);  // an answer, recursion asked and offered
  header.writeUInt16BE(1, 4);
  const records = [];
  if (ip !== undefined && type === 1) {
    const record = Buffer.alloc(16);
    record.writeUInt16BE(0xc00c, 0);  // the question's name
    record.writeUInt16BE(1, 2);       // A
    record.writeUInt16BE(1, 4);       // IN
    record.writeUInt32BE(60, 6);
    record.writeUInt16BE(4, 10);
    ip.split('.').forEach((part, i) => record.writeUInt8(Number(part), 12 + i));
    records.push(record);
  }
  header.writeUInt16BE(records.length, 6);
  return Buffer.concat([header, query.subarray(12, end), ...records]);
}

const socket = dgram.createSocket('udp4');
socket.on('message', (query, peer) => {
  if (query.length < 17) return;
  socket.send(answer(query), peer.port, peer.address);
});
socket.bind(53, address, () => console.log('ready'));
process.stdin.on('end', () => socket.close());
process.stdin.resume();
